// Loading the real plug-in beside the test executable, as a host does.
#ifndef WMA_TESTS_SUPPORT_PLUGIN_FIXTURE_H_
#define WMA_TESTS_SUPPORT_PLUGIN_FIXTURE_H_

#include <string>

#include "loader/plugin_loader.h"

// The plug-in built with the tests, loaded once per process.
inline const CPlugin& TestPlugin() {
  static const CPlugin plugin(ExecutableDirectory() + PluginFileName());
  return plugin;
}

#endif  // WMA_TESTS_SUPPORT_PLUGIN_FIXTURE_H_
