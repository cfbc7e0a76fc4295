// The default threads are the processors the process may run on, at most
// MostDefaultThreads: checked under affinities the test sets itself, each
// count read back from /proc/thread-self/status (the kernel's own list of
// the thread's processors), which shares nothing with the runner. Linux
// only: the affinity is set with sched_setaffinity.

#include "tools/wma_run/system/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/wma_run/output/table_writer.h"

namespace {

// The processors the kernel lists for the calling thread ("0-3,8,10-11").
std::vector<int> AllowedByKernel() {
  std::ifstream status("/proc/thread-self/status");
  std::string line;
  while (std::getline(status, line)) {
    const std::string key = "Cpus_allowed_list:";
    if (line.rfind(key, 0) != 0) continue;
    std::vector<int> cpus;
    std::stringstream list(line.substr(key.size()));
    std::string range;
    while (std::getline(list, range, ',')) {
      const std::size_t dash = range.find('-');
      const int first = std::stoi(range.substr(0, dash));
      const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
      for (int cpu = first; cpu <= last; ++cpu) cpus.push_back(cpu);
    }
    return cpus;
  }
  ADD_FAILURE() << "no Cpus_allowed_list in /proc/thread-self/status";
  return {};
}

// Restricts the calling thread to cpus for the life of the object.
class CAffinity {
 public:
  explicit CAffinity(const std::vector<int>& cpus) {
    EXPECT_EQ(sched_getaffinity(0, sizeof(Before_), &Before_), 0);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus) CPU_SET(cpu, &set);
    EXPECT_EQ(sched_setaffinity(0, sizeof(set), &set), 0);
  }
  ~CAffinity() { sched_setaffinity(0, sizeof(Before_), &Before_); }
  CAffinity(const CAffinity&) = delete;
  CAffinity& operator=(const CAffinity&) = delete;

 private:
  cpu_set_t Before_;
};

TEST(DefaultThreadsTest, AreTheAllowedProcessorsAtMostEight) {
  const std::vector<int> allowed = AllowedByKernel();
  ASSERT_FALSE(allowed.empty());
  // As the test was started (every processor, or what taskset or a cpuset
  // left it), and the first 1, 2, 8 and 9 of those where there are as many.
  std::vector<std::size_t> counts = {allowed.size()};
  for (std::size_t count : {1, 2, 8, 9}) {
    if (count < allowed.size()) counts.push_back(count);
  }
  for (std::size_t count : counts) {
    const CAffinity narrowed(std::vector<int>(allowed.begin(), allowed.begin() + static_cast<long>(count)));
    const std::size_t listed = AllowedByKernel().size();
    ASSERT_EQ(listed, count) << "the kernel kept another set of processors";
    EXPECT_EQ(UsableCpus(), listed) << count << " processors allowed";
    EXPECT_EQ(DefaultWriteThreads(), std::min<std::size_t>(8, listed)) << count << " processors allowed";
  }
  if (allowed.size() < 2) GTEST_SKIP() << "one processor allowed: no case of 2";
}

}  // namespace
