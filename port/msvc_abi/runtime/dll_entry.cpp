// The entry point of a DLL of the Microsoft-ABI build. The loader calls it
// under its lock when the DLL is loaded and unloaded; it sets the stack
// cookie, runs the module's initializers on attach and its atexit table on
// detach. None of the project's DLLs has a DllMain of its own.
#include <windows.h>

#include "module.h"

extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      __security_init_cookie();
      return InitializeModule() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      ShutDownModule();
      return TRUE;
    default:
      return TRUE;
  }
}
