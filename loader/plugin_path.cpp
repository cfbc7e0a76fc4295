// The platform-neutral part of loading a plug-in: what a name stands for.
#include "loader/plugin_loader.h"

#include <string>

namespace {

#if defined(_WIN32)
constexpr const char* Separators = "\\/";
#else
constexpr const char* Separators = "/";
#endif

}  // namespace

std::string PluginFileName() { return std::string("WMA") + PluginSuffix(); }

std::string PluginPath(const std::string& name) {
  const std::size_t folderEnd = name.find_last_of(Separators);
  const std::size_t fileStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
  std::string path = name;
  if (name.find('.', fileStart) == std::string::npos && !NamesAFile(name)) path += PluginSuffix();
  if (folderEnd == std::string::npos) path = std::string(".") + Separators[0] + path;
  return path;
}
