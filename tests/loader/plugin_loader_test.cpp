// What a plug-in name stands for, and that the loader opens that file and
// no other.

#include "loader/plugin_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string Native(std::string path) {
#if defined(_WIN32)
  for (char& ch : path) ch = ch == '/' ? '\\' : ch;
#endif
  return path;
}

TEST(PluginPathTest, NameIsAPathWithThePlatformSuffixAdded) {
  const std::string suffix = PluginSuffix();
  struct {
    std::string name;
    std::string path;
  } const cases[] = {
      {"WMA", Native("./WMA") + suffix},       {"WMA" + suffix, Native("./WMA") + suffix},
      {"other.lib", Native("./other.lib")},  // a suffix of its own is kept
      {"plugins/WMA", "plugins/WMA" + suffix}, {"/opt/host/WMA" + suffix, "/opt/host/WMA" + suffix},
      {"v1.2/WMA", "v1.2/WMA" + suffix},  // a dot in a folder is no suffix
  };
  for (const auto& c : cases) EXPECT_EQ(PluginPath(c.name), c.path) << c.name;
}

TEST(PluginLoaderTest, NameWithoutAFolderLoadsTheFileInTheCurrentFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(ExecutableDirectory());
  {
    const CPlugin plugin("WMA");
    EXPECT_NE(plugin.Execute(), nullptr);
    EXPECT_EQ(std::filesystem::path(plugin.Path()).filename().string(), PluginFileName());
  }
  try {
    const CPlugin missing("no-such-plugin");
    ADD_FAILURE() << "loaded a plug-in that does not exist";
  } catch (const CPluginLoadError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(std::string("no-such-plugin") + PluginSuffix()), std::string::npos) << message;
    // The system's reason ends the message as a clause of ours: no period,
    // no line end of its own.
    EXPECT_TRUE(!message.empty() && std::string(".\r\n").find(message.back()) == std::string::npos)
        << "'" << message << "'";
  }
  std::filesystem::current_path(before);
}

}  // namespace
