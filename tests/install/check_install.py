"""Installs each component into a folder of its own and checks what it holds.

Usage: check_install.py CMAKE BUILD_DIR CONFIG WORK_DIR PLUGIN_FILE RUNNABLE SAMPLE_CSV
  PLUGIN_FILE  the plug-in's file name (WMA.so, WMA.dll)
  RUNNABLE     1 when the build's programs run on this machine

The plug-in component holds the plug-in and the note on its C++ runtime,
and nothing of the development tools; the development component holds
wma-run, SysFuncs and the plug-in, and its wma-run runs the installed
plug-in over the sample.
"""
import os
import pathlib
import shutil
import subprocess
import sys

cmake, build, config, work, plugin_file, runnable, sample = sys.argv[1:8]
work = pathlib.Path(work)
shutil.rmtree(work, ignore_errors=True)


def install(component):
    prefix = work / component
    subprocess.run([cmake, "--install", build, "--config", config, "--component", component, "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    return {str(path.relative_to(prefix)).replace(os.sep, "/") for path in prefix.rglob("*") if path.is_file()}


failures = []
plugin = install("plugin")
names = {pathlib.PurePosixPath(path).name for path in plugin}
if names != {plugin_file, "RUNTIME.txt"}:
    failures.append(f"the plug-in component holds {sorted(plugin)}, not {plugin_file} and RUNTIME.txt alone")

development = install("development")
run = next((work / "development" / path for path in development if pathlib.PurePosixPath(path).stem == "wma-run"), None)
if run is None:
    failures.append(f"the development component holds no wma-run: {sorted(development)}")
elif runnable == "1":
    result = subprocess.run([str(run), sample], capture_output=True, text=True)
    if result.returncode != 0 or not result.stdout.startswith("bar,date,close,WMA\n"):
        failures.append(f"the installed wma-run failed ({result.returncode}): {result.stderr.strip()}")

if failures:
    sys.exit("\n".join(failures))
print(f"plugin: {sorted(plugin)}; development: {sorted(development)}")
