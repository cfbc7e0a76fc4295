// The start-up and shut-down of one module (a DLL or a program) of the
// Microsoft-ABI build: what Microsoft's compiler links from its static
// runtime library, written for this build. Used by the entry points only.
#ifndef WMA_MSVC_ABI_RUNTIME_MODULE_H_
#define WMA_MSVC_ABI_RUNTIME_MODULE_H_

// Runs the module's C initializers, then its C++ dynamic initializers.
// Returns false when a C initializer failed; the module must not run.
bool InitializeModule();

// Runs the functions the module registered with atexit, newest first, and
// frees the type names it undecorated. For a DLL at unload; for a program
// at exit.
void __cdecl ShutDownModule();

#endif  // WMA_MSVC_ABI_RUNTIME_MODULE_H_
