// The platform-neutral part of loading a plug-in: what a name stands for.
#include "loader/plugin_loader.h"

#include <string>

// The build names the default plug-in by its target's file name, so that
// nothing here knows which formula it is.
#ifndef WMA_DEFAULT_PLUGIN
#error "WMA_DEFAULT_PLUGIN, the default plug-in's file name, is set by the build"
#endif

namespace {

#if defined(_WIN32)
constexpr const char* Separators = "\\/";
#else
constexpr const char* Separators = "/";
#endif

}  // namespace

std::string PluginFileName() { return WMA_DEFAULT_PLUGIN; }

std::string PluginPath(const std::string& name) {
  const std::size_t folderEnd = name.find_last_of(Separators);
  const std::size_t fileStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
  std::string path = name;
  if (name.find('.', fileStart) == std::string::npos && !NamesAFile(name)) path += PluginSuffix();
  if (folderEnd == std::string::npos) path = std::string(".") + Separators[0] + path;
  return path;
}
