// Loading the plug-ins the build made, beside the test executable, as a
// host does.
#ifndef WMA_TESTS_SUPPORT_PLUGIN_FIXTURE_H_
#define WMA_TESTS_SUPPORT_PLUGIN_FIXTURE_H_

#include <map>
#include <mutex>
#include <string>

#include "loader/plugin_loader.h"

// The plug-in name (a target of wma_add_formula_plugin: "WMA", "SMA") built
// with the tests, loaded once per process and kept loaded until its end.
// Safe to call from any thread. Throws CPluginLoadError when the build made
// no such plug-in.
inline const CPlugin& TestPlugin(const std::string& name) {
  static std::mutex guard;
  static std::map<std::string, CPlugin> loaded;
  const std::lock_guard<std::mutex> lock(guard);
  auto found = loaded.find(name);
  if (found == loaded.end()) {
    found = loaded.emplace(name, CPlugin(ExecutableDirectory() + name + PluginSuffix())).first;
  }
  return found->second;
}

// The default plug-in, the one a host loads when none is named.
inline const CPlugin& TestPlugin() {
  static const CPlugin plugin(ExecutableDirectory() + PluginFileName());
  return plugin;
}

#endif  // WMA_TESTS_SUPPORT_PLUGIN_FIXTURE_H_
