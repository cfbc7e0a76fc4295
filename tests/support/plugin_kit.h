// The plug-in test kit's table: one row for each formula plug-in the build
// makes, run through the behaviour tests every plug-in must pass (the bar
// loop, a host that throws, live calls, the series store, allocation
// failure, many threads). A new plug-in gets the whole kit by a row in
// tests/plugin/kit_plugins.cpp.
#ifndef WMA_TESTS_SUPPORT_PLUGIN_KIT_H_
#define WMA_TESTS_SUPPORT_PLUGIN_KIT_H_

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "loader/plugin_loader.h"
#include "tests/support/plugin_fixture.h"

struct CKitPlugin {
  // The plug-in's target name, its file's name without the suffix ("SMA").
  std::string Name;
  // The one line it plots.
  std::string Plot;
  // The names it enters in the series store, run with the empty prefix, in
  // the order it creates them; the first holds the closes.
  std::vector<std::string> Series;
  // The input when the host gives none.
  double DefaultInput;
  // What it plots on bar, computed from the closes its series holds (reads
  // before bar 0 taken from bar 0) and the input. A plain model of the
  // formula's documented arithmetic, sharing no code with it.
  double (*Reference)(const std::vector<double>& stored, std::size_t bar, double input);
  // The most bars before bar 0 a run from bar first to any later bar reads.
  std::int64_t (*LookBack)(std::size_t first, double input);

  ExecuteFunction Execute() const { return TestPlugin(Name).Execute(); }

  // A row prints as its name alone: test names stay short and readable.
  friend std::ostream& operator<<(std::ostream& out, const CKitPlugin& plugin) { return out << plugin.Name; }
};

// Every row, WMA's first.
const std::vector<CKitPlugin>& KitPlugins();

// For INSTANTIATE_TEST_SUITE_P: a test's name ends in its row's name.
struct KitPluginName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.Name;
  }
};

#endif  // WMA_TESTS_SUPPORT_PLUGIN_KIT_H_
