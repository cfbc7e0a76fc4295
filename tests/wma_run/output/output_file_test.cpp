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

// What stands under the name, and how many files the folder holds, while
// the output is open after its last step and once it is gone.
TEST_F(OutputFileTest, ReplacesTheFileOnlyWhenCommitted) {
  struct Case {
    const char* what;
    std::string text;  // written
    bool finish;
    bool commit;
    const char* whileOpen;  // the file's text after the last step, the output still open
    std::size_t filesWhileOpen;
    const char* afterwards;  // and once the output is gone
  };
  for (const Case& c : {
           Case{"finished but not committed", "new", true, false, "old", 2, "old"},
           Case{"committed after finishing", "new", true, true, "new", 1, "new"},
           Case{"committed at once", "newer", false, true, "newer", 1, "newer"},
           Case{"neither finished nor committed", "new", false, false, "old", 2, "old"},
       }) {
    SCOPED_TRACE(c.what);
    std::ofstream(Path_, std::ios::binary) << "old";
    {
      COutputFile out(Path_);
      out.Write(c.text.data(), c.text.size());
      if (c.finish) out.Finish();
      if (c.commit) out.Commit();
      EXPECT_EQ(Text(), c.whileOpen);
      EXPECT_EQ(FilesInFolder(), c.filesWhileOpen) << "a new file waits beside the old one until committed";
    }
    EXPECT_EQ(Text(), c.afterwards);
    EXPECT_EQ(FilesInFolder(), 1u) << "no new file is left beside it";
  }
}

}  // namespace
