// The entry point of a console program of the Microsoft-ABI build: the
// stack cookie, the UCRT's arguments and environment, the module's
// initializers, then main, whose result is the exit code. exit() runs the
// module's atexit table through the UCRT's own.
#include <corecrt_startup.h>
#include <stdlib.h>

#include "module.h"

extern "C" int __cdecl main(int argc, char** argv, char** envp);

extern "C" _ACRTIMP errno_t __cdecl _initialize_narrow_environment(void);
extern "C" _ACRTIMP int* __cdecl __p___argc(void);
extern "C" _ACRTIMP char*** __cdecl __p___argv(void);

extern "C" int __cdecl mainCRTStartup() {
  __security_init_cookie();
  _set_app_type(_crt_console_app);
  if (_configure_narrow_argv(_crt_argv_unexpanded_arguments) != 0 || _initialize_narrow_environment() != 0 ||
      _crt_atexit(ShutDownModule) != 0 || !InitializeModule()) {
    _exit(255);
  }
  exit(main(*__p___argc(), *__p___argv(), _get_initial_narrow_environment()));
}
