"""Makes the ZIP packages with cpack and checks what each holds.

Usage: check_package.py CPACK BUILD_DIR VERSION [RUNTIME_DLL...]

The plug-in package holds WMA.dll and the note on its C++ runtime, and
nothing else; the development package holds wma-run.exe, SysFuncs.dll,
WMA.dll and the C++ runtime DLLs they need that Windows lacks (mingw-w64's;
Microsoft's runtime is the system's, so an MSVC-ABI build names none).
"""
import pathlib
import subprocess
import sys
import zipfile

cpack, build, version = sys.argv[1:4]
runtime_dlls = set(sys.argv[4:])
output = pathlib.Path(build) / "package"
subprocess.run([cpack, "--config", str(pathlib.Path(build) / "CPackConfig.cmake"), "-B", str(output)], check=True,
               stdout=subprocess.DEVNULL)


def names(component):
    package = output / f"WMA-{version}-win32-{component}.zip"
    if not package.exists():
        sys.exit(f"cpack made no {package.name}: {sorted(p.name for p in output.glob('*.zip'))}")
    with zipfile.ZipFile(package) as archive:
        return {pathlib.PurePosixPath(name).name for name in archive.namelist() if not name.endswith("/")}


failures = []
plugin = names("plugin")
if plugin != {"WMA.dll", "RUNTIME.txt"}:
    failures.append(f"the plug-in package holds {sorted(plugin)}, not WMA.dll and RUNTIME.txt alone")
development = names("development")
needed = {"wma-run.exe", "SysFuncs.dll", "WMA.dll"} | runtime_dlls
if not needed <= development:
    failures.append(f"the development package holds {sorted(development)}, not all of {sorted(needed)}")
strays = {name for name in development if name.lower().endswith(".dll")} - needed
if strays:
    failures.append(f"the development package carries DLLs it does not need: {sorted(strays)}")
if failures:
    sys.exit("\n".join(failures))
print(f"plugin: {sorted(plugin)}; development: {sorted(development)}")
