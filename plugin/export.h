// The plug-in's one export marker. Everything else in the plug-in is hidden.
#ifndef WMA_PLUGIN_EXPORT_H_
#define WMA_PLUGIN_EXPORT_H_

// GCC compiles the plug-in as one whole program (CMakeLists.txt), in which
// only what is marked externally visible keeps its name.
#if defined(__GNUC__) && !defined(__clang__)
#define WMA_WHOLE_PROGRAM_ENTRY __attribute__((externally_visible))
#else
#define WMA_WHOLE_PROGRAM_ENTRY
#endif

#if defined(_WIN32)
#define WMA_EXPORT __declspec(dllexport) WMA_WHOLE_PROGRAM_ENTRY
#else
#define WMA_EXPORT __attribute__((visibility("default"))) WMA_WHOLE_PROGRAM_ENTRY
#endif

#endif  // WMA_PLUGIN_EXPORT_H_
