#include "tools/wma_run/system/processors.h"

#include <sched.h>

#include <cerrno>
#include <thread>

namespace {

unsigned MachineCpus() noexcept {
  const unsigned cpus = std::thread::hardware_concurrency();
  return cpus > 0 ? cpus : 1;
}

}  // namespace

unsigned UsableCpus() noexcept {
  // The kernel refuses (EINVAL) a set smaller than its own count of
  // possible processors, which may pass CPU_SETSIZE: grow the set until
  // it fits.
  for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
    cpu_set_t* const set = CPU_ALLOC(static_cast<unsigned>(size));
    if (set == nullptr) return MachineCpus();
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<unsigned>(size));
    CPU_ZERO_S(bytes, set);
    const bool known = sched_getaffinity(0, bytes, set) == 0;
    const int error = errno;
    const int count = known ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (known) return count > 0 ? static_cast<unsigned>(count) : MachineCpus();
    if (error != EINVAL) break;
  }
  return MachineCpus();
}
