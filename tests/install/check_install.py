"""Installs a plug-in's component and the development tools, each into a
folder of its own, and checks what each holds.

Usage: check_install.py CMAKE BUILD_DIR CONFIG WORK_DIR COMPONENT PLUGIN_FILE BUILT_PLUGIN BUILT_RUN RUNNABLE SAMPLE_CSV
  COMPONENT     the plug-in's install component
  PLUGIN_FILE   the plug-in's file name (WMA.so, WMA.dll)
  BUILT_PLUGIN  the plug-in and wma-run in the build tree, which the
  BUILT_RUN     installed copies must match
  RUNNABLE      1 when the build's programs run on this machine

The plug-in's component holds the plug-in and the note on its C++ runtime,
which names it, and nothing of the development tools; the development
component holds wma-run, SysFuncs and the plug-in. Its wma-run runs the
installed plug-in over the sample as the build tree's wma-run runs the
built one, and finds its default plug-in beside itself as the built one
does.
"""
import os
import pathlib
import shutil
import subprocess
import sys

cmake, build, config, work, component, plugin_file, built_plugin, built_run, runnable, sample = sys.argv[1:11]
work = pathlib.Path(work)
shutil.rmtree(work, ignore_errors=True)


def install(component):
    prefix = work / component
    subprocess.run([cmake, "--install", build, "--config", config, "--component", component, "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    return {str(path.relative_to(prefix)).replace(os.sep, "/") for path in prefix.rglob("*") if path.is_file()}


def by_name(files, prefix, name):
    return next((work / prefix / path for path in files if pathlib.PurePosixPath(path).name == name), None)


failures = []
plugin = install(component)
names = {pathlib.PurePosixPath(path).name for path in plugin}
if names != {plugin_file, "RUNTIME.txt"}:
    failures.append(f"the {component} component holds {sorted(plugin)}, not {plugin_file} and RUNTIME.txt alone")
else:
    note = by_name(plugin, component, "RUNTIME.txt").read_text()
    if f"{plugin_file} was built with" not in note:
        failures.append(f"the {component} component's RUNTIME.txt does not name {plugin_file}:\n{note}")

development = install("development")
run = next((work / "development" / path for path in development if pathlib.PurePosixPath(path).stem == "wma-run"), None)
copy = by_name(development, "development", plugin_file)
if run is None or copy is None:
    failures.append(f"the development component holds no wma-run or no {plugin_file}: {sorted(development)}")
elif runnable == "1":
    # The plug-in named, then the one wma-run finds beside itself.
    for installed, built in (([str(run), "--plugin", str(copy)], [built_run, "--plugin", built_plugin]),
                             ([str(run)], [built_run])):
        what = " ".join(["wma-run"] + installed[1:])
        ran = subprocess.run(installed + [sample], capture_output=True, text=True)
        wanted = subprocess.run(built + [sample], capture_output=True, text=True)
        if ran.returncode != 0 or not ran.stdout.startswith("bar,date,close,"):
            failures.append(f"the installed {what} failed ({ran.returncode}): {ran.stderr.strip()}")
        elif wanted.returncode != 0 or ran.stdout != wanted.stdout:
            failures.append(f"the installed {what} prints another table than the build tree's "
                            f"({wanted.returncode}): {wanted.stderr.strip()}")

if failures:
    sys.exit("\n".join(failures))
print(f"{component}: {sorted(plugin)}; development: {sorted(development)}")
