// The platform-neutral part of loading a plug-in: what a name stands for.
#include "loader/plugin_loader.h"

#include <string>
#include <vector>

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

std::vector<std::string> PluginCandidates(const std::string& name) {
  const std::size_t folderEnd = name.find_last_of(Separators);
  const std::size_t fileStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
  const bool hasSuffix = name.find('.', fileStart) != std::string::npos;
  const std::string withSuffix = hasSuffix ? name : name + PluginSuffix();
  if (folderEnd != std::string::npos) return {NamesAFile(name) ? name : withSuffix};
  const std::string here = std::string(".") + Separators[0];
  std::vector<std::string> candidates = {here + name};
  if (!hasSuffix) candidates.push_back(here + withSuffix);
  const std::string beside = ExecutableDirectory();
  if (!beside.empty()) candidates.push_back(beside + withSuffix);
  return candidates;
}

std::string PluginPath(const std::string& name) {
  const std::vector<std::string> candidates = PluginCandidates(name);
  for (const std::string& candidate : candidates) {
    if (NamesAFile(candidate)) return candidate;
  }
  if (candidates.size() == 1) return candidates.front();
  std::string places;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    places += (i == 0 ? "" : i + 1 == candidates.size() ? " or " : ", ") + candidates[i];
  }
  throw CPluginLoadError("cannot load plug-in '" + name + "': no file " + places);
}
