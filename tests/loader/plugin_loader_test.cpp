// What a plug-in name stands for, where a name without a folder is looked
// for, and that the loader opens that file and no other.

#include "loader/plugin_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Native(std::string path) {
#if defined(_WIN32)
  for (char& ch : path) ch = ch == '/' ? '\\' : ch;
#endif
  return path;
}

// Runs in a fresh empty folder of its own, made the current one, and
// leaves the current folder as it was.
class PluginLookupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Before_ = std::filesystem::current_path();
    Folder_ = std::filesystem::temp_directory_path() /
              ("wma-lookup-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(Folder_);
    std::filesystem::create_directories(Folder_);
    std::filesystem::current_path(Folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(Before_);
    std::filesystem::remove_all(Folder_);
  }
  static void MakeFile(const std::string& name) { std::ofstream(name) << "not a library"; }

 private:
  std::filesystem::path Before_;
  std::filesystem::path Folder_;
};

TEST(PluginPathTest, NameWithAFolderIsThatPathWithThePlatformSuffixAdded) {
  const std::string suffix = PluginSuffix();
  struct {
    std::string name;
    std::string path;
  } const cases[] = {
      {"plugins/WMA", "plugins/WMA" + suffix},
      {"/opt/host/WMA" + suffix, "/opt/host/WMA" + suffix},
      {"/opt/host/other.lib", "/opt/host/other.lib"},  // a suffix of its own is kept
      {"v1.2/WMA", "v1.2/WMA" + suffix},               // a dot in a folder is no suffix
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PluginCandidates(c.name), std::vector<std::string>{c.path}) << c.name;
    EXPECT_EQ(PluginPath(c.name), c.path) << c.name;
  }
}

TEST(PluginPathTest, NameWithoutAFolderIsLookedForHereThenBesideTheProgram) {
  const std::string suffix = PluginSuffix();
  const std::string beside = ExecutableDirectory();
  ASSERT_FALSE(beside.empty());
  struct {
    std::string name;
    std::vector<std::string> candidates;
  } const cases[] = {
      {"SMA", {Native("./SMA"), Native("./SMA") + suffix, beside + "SMA" + suffix}},
      {"SMA" + suffix, {Native("./SMA") + suffix, beside + "SMA" + suffix}},
      {"other.lib", {Native("./other.lib"), beside + "other.lib"}},
  };
  for (const auto& c : cases) EXPECT_EQ(PluginCandidates(c.name), c.candidates) << c.name;
}

// Which file a name without a folder finds, for each layout of the current
// folder; beside the program lies the build's own plug-in.
TEST_F(PluginLookupTest, TheFirstPlaceHoldingAFileWins) {
  const std::string suffix = PluginSuffix();
  const std::string besidePath = ExecutableDirectory() + PluginFileName();
  const std::string name = PluginFileName().substr(0, PluginFileName().size() - suffix.size());
  struct {
    const char* what;
    std::vector<std::string> files;  // made in the current folder
    std::string path;
  } const cases[] = {
      {"nothing here", {}, besidePath},
      {"NAME with the suffix here", {name + suffix}, Native("./") + name + suffix},
      {"NAME as given here", {name}, Native("./") + name},
      {"both here", {name, name + suffix}, Native("./") + name},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& file : c.files) MakeFile(file);
    EXPECT_EQ(PluginPath(name), c.path);
    for (const std::string& file : c.files) std::filesystem::remove(file);
  }
}

TEST_F(PluginLookupTest, NameFoundNowhereNamesEveryPlaceLookedAt) {
  try {
    const CPlugin missing("no-such-plugin");
    ADD_FAILURE() << "loaded a plug-in that does not exist";
  } catch (const CPluginLoadError& error) {
    const std::string message = error.what();
    for (const std::string& place : PluginCandidates("no-such-plugin")) {
      EXPECT_NE(message.find(place), std::string::npos) << message;
    }
    EXPECT_EQ(message.rfind("cannot load plug-in 'no-such-plugin': ", 0), 0u) << message;
    // The message ends as a clause of ours: no period, no line end.
    EXPECT_TRUE(!message.empty() && std::string(".\r\n").find(message.back()) == std::string::npos)
        << "'" << message << "'";
  }
}

TEST(PluginLoaderTest, NameWithoutAFolderLoadsTheFileInTheCurrentFolder) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(ExecutableDirectory());
  {
    const CPlugin plugin("WMA");
    EXPECT_NE(plugin.Execute(), nullptr);
    // (Windows keeps the full path of what it loaded.)
    EXPECT_EQ(std::filesystem::path(plugin.Path()).filename().string(), PluginFileName());
  }
  try {
    const CPlugin broken(std::string("..") + Native("/no-such-folder/no-such-plugin"));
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
