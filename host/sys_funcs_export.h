// Export and import marker for the host library SysFuncs.
//
// Classes and functions marked SYSFUNCS_API are exported by SysFuncs and
// imported by everyone else (the plug-in, the runner, the tests).
#ifndef WMA_HOST_SYS_FUNCS_EXPORT_H_
#define WMA_HOST_SYS_FUNCS_EXPORT_H_

#if defined(_WIN32)
#if defined(SYSFUNCS_BUILDING)
#define SYSFUNCS_API __declspec(dllexport)
#else
#define SYSFUNCS_API __declspec(dllimport)
#endif
#else
#define SYSFUNCS_API __attribute__((visibility("default")))
#endif

#endif  // WMA_HOST_SYS_FUNCS_EXPORT_H_
