// An output file is replaced only when it is committed: finished but not
// committed (the chart of a run whose table then fails), the old file
// stays as it was and no new file is left beside it.

#include "tools/wma_run/output/output_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Folder_ = fs::temp_directory_path() /
              ("wma-output-file-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Folder_);
    fs::create_directories(Folder_);
    Path_ = (Folder_ / "chart.svg").string();
    std::ofstream(Path_, std::ios::binary) << "old";
  }
  void TearDown() override { fs::remove_all(Folder_); }

  std::string Text() const {
    std::ifstream in(Path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::size_t FilesInFolder() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(Folder_), {}));
  }

  fs::path Folder_;
  std::string Path_;
};

TEST_F(OutputFileTest, FinishedButNotCommittedLeavesTheOldFile) {
  {
    COutputFile out(Path_);
    out.Write("new", 3);
    out.Finish();
    EXPECT_EQ(Text(), "old");
    EXPECT_EQ(FilesInFolder(), 2u) << "the new file waits beside the old one";
  }
  EXPECT_EQ(Text(), "old");
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(OutputFileTest, CommittedAfterFinishingReplacesIt) {
  COutputFile out(Path_);
  out.Write("new", 3);
  out.Finish();
  out.Commit();
  EXPECT_EQ(Text(), "new");
  EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(OutputFileTest, CommittedAtOnceReplacesIt) {
  {
    COutputFile out(Path_);
    out.Write("newer", 5);
    out.Commit();
  }
  EXPECT_EQ(Text(), "newer");
  EXPECT_EQ(FilesInFolder(), 1u);
}

}  // namespace
