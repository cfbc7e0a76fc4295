// The plug-in's one export marker. Everything else in the plug-in is hidden.
#ifndef WMA_PLUGIN_EXPORT_H_
#define WMA_PLUGIN_EXPORT_H_

#if defined(_WIN32)
#define WMA_EXPORT __declspec(dllexport)
#else
#define WMA_EXPORT __attribute__((visibility("default")))
#endif

#endif  // WMA_PLUGIN_EXPORT_H_
