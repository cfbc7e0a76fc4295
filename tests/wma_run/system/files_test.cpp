// Whether two names are one file: spellings of one name, hard and symbolic
// links, names that do not exist yet, and (on Windows) names that differ
// in case only.

#include "tools/wma_run/system/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// The expected answer for the two pairs below that differ only in case, so one table of cases
// serves both platforms.
constexpr bool NamesIgnoreCase = true;
#else
constexpr bool NamesIgnoreCase = false;
#endif

class NamesSameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of this run's own: two suites may run at once (two builds,
    // or one build's suite twice).
    Folder_ = fs::temp_directory_path() / ("wma-names-same-file-" + std::to_string(std::random_device{}()));
    // A number drawn before may have left a folder of this name; removing a path that does not
    // exist is no error.
    fs::remove_all(Folder_);
    fs::create_directories(Folder_ / "sub");
    // Each stream is a temporary that closes at the end of its statement, so both files are on
    // disk before a test links to them.
    for (const char* name : {"table.csv", "chart.svg"}) std::ofstream((Folder_ / name).string()) << name;
  }
  // Symbolic links are removed themselves, not followed, so folder-link does not lead the removal
  // elsewhere.
  void TearDown() override { fs::remove_all(Folder_); }

  // Joins without normalizing: "sub/../table.csv" keeps its dots, and NamesSameFile gets the
  // spelling under test.
  std::string In(const std::string& name) const { return (Folder_ / name).string(); }

  fs::path Folder_;
};

TEST_F(NamesSameFileTest, TellsNamesOfOneFileFromOthers) {
  std::error_code ignored;
  // With an error code this call does not throw; were no link made, hard.csv would not exist and
  // its case below would report it.
  fs::create_hard_link(Folder_ / "table.csv", Folder_ / "hard.csv");
  struct Case {
    std::string first, second;
    bool same;
    const char* what;
  };
  // new.svg and other.svg are never created, so their pairs must be told apart without a file to
  // look at.
  std::vector<Case> cases = {
      {In("table.csv"), In("table.csv"), true, "one name"},
      {In("table.csv"), In("sub/../table.csv"), true, "two spellings of one name"},
      {In("table.csv"), In("./table.csv"), true, "a name with a dot folder"},
      {In("table.csv"), In("hard.csv"), true, "a hard link"},
      {In("table.csv"), In("chart.svg"), false, "two files"},
      {In("table.csv"), In("new.svg"), false, "a file and a name that does not exist"},
      {In("new.svg"), In("sub/../new.svg"), true, "a name that does not exist, spelled twice"},
      {In("new.svg"), In("sub/new.svg"), false, "one name in two folders"},
      {In("new.svg"), In("other.svg"), false, "two names that do not exist"},
      {In("TABLE.csv"), In("table.csv"), NamesIgnoreCase, "an existing name in another case"},
      {In("NEW.svg"), In("new.svg"), NamesIgnoreCase, "a new name in another case"},
  };
#ifndef _WIN32
  fs::create_symlink(Folder_ / "table.csv", Folder_ / "link.csv");
  // A relative target is resolved from the link's own folder: sub/../new.svg leads to new.svg
  // beside the link, not to sub/new.svg, which the last case checks.
  fs::create_symlink("sub/../new.svg", Folder_ / "dangling.svg");
  fs::create_symlink(Folder_ / "sub", Folder_ / "folder-link");
  cases.push_back({In("table.csv"), In("link.csv"), true, "a symbolic link"});
  cases.push_back({In("new.svg"), In("dangling.svg"), true, "a link to a name that does not exist"});
  cases.push_back({In("sub/new.svg"), In("folder-link/new.svg"), true, "a new name in a linked folder"});
  cases.push_back({In("sub/new.svg"), In("dangling.svg"), false, "a link to a name in another folder"});
#endif
  for (const Case& c : cases) {
    EXPECT_EQ(NamesSameFile(c.first, c.second), c.same) << c.what << ": " << c.first << ", " << c.second;
    // The answer must not depend on which name comes first, as when only one of them exists.
    EXPECT_EQ(NamesSameFile(c.second, c.first), c.same) << c.what << ", the other way round";
  }
}

}  // namespace
