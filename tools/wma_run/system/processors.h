// The processors this process may run on, which bound how many threads are
// worth starting by default. The build picks processors_posix.cpp or
// processors_windows.cpp. Any thread.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_PROCESSORS_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_PROCESSORS_H_

// The processors the calling thread, and so each thread it starts, may run
// on: its affinity (sched_getaffinity on Linux, the process affinity mask
// on Windows), which taskset, cgroups' cpusets and job objects narrow. When
// the system does not say, std::thread::hardware_concurrency(); at least 1.
unsigned UsableCpus() noexcept;

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_PROCESSORS_H_
