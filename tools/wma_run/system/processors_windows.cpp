#include "tools/wma_run/system/processors.h"

#include <windows.h>

#include <thread>

unsigned UsableCpus() noexcept {
  // The mask covers the process's processor group, 64 processors at most:
  // more than a run's threads are ever capped at.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    unsigned count = 0;
    for (; process != 0; process &= process - 1) ++count;
    return count;
  }
  const unsigned cpus = std::thread::hardware_concurrency();
  return cpus > 0 ? cpus : 1;
}
