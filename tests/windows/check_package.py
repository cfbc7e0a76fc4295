"""Makes the ZIP packages with cpack and checks what each holds.

Usage: check_package.py CPACK BUILD_DIR PACKAGE VERSION PLUGINS [RUNTIME_DLL...]
  PACKAGE  the package name that starts each ZIP's name (PACKAGE-VERSION-win32-COMPONENT.zip)
  PLUGINS  each installed plug-in as COMPONENT=FILE, joined by commas (plugin=WMA.dll)

Each plug-in's package holds its DLL and the note on its C++ runtime, and
nothing else; the development package holds wma-run.exe, SysFuncs.dll,
every plug-in's DLL and the C++ runtime DLLs they need that Windows lacks
(mingw-w64's; Microsoft's runtime is the system's, so an MSVC-ABI build
names none), and no other DLL.
"""
import pathlib
import subprocess
import sys
import zipfile

cpack, build, package_name, version, plugins = sys.argv[1:6]
plugins = dict(entry.split("=", 1) for entry in plugins.split(","))
runtime_dlls = set(sys.argv[6:])
output = pathlib.Path(build) / "package"
subprocess.run([cpack, "--config", str(pathlib.Path(build) / "CPackConfig.cmake"), "-B", str(output)], check=True,
               stdout=subprocess.DEVNULL)


def names(component):
    package = output / f"{package_name}-{version}-win32-{component}.zip"
    if not package.exists():
        sys.exit(f"cpack made no {package.name}: {sorted(p.name for p in output.glob('*.zip'))}")
    with zipfile.ZipFile(package) as archive:
        return {pathlib.PurePosixPath(name).name for name in archive.namelist() if not name.endswith("/")}


failures = []
for component, dll in plugins.items():
    held = names(component)
    if held != {dll, "RUNTIME.txt"}:
        failures.append(f"the {component} package holds {sorted(held)}, not {dll} and RUNTIME.txt alone")
development = names("development")
needed = {"wma-run.exe", "SysFuncs.dll"} | set(plugins.values()) | runtime_dlls
if not needed <= development:
    failures.append(f"the development package holds {sorted(development)}, not all of {sorted(needed)}")
strays = {name for name in development if name.lower().endswith(".dll")} - needed
if strays:
    failures.append(f"the development package carries DLLs it does not need: {sorted(strays)}")
if failures:
    sys.exit("\n".join(failures))
print(f"{', '.join(sorted(plugins))} and development: {sorted(development)}")
