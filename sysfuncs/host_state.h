// The stand-in host's private bookkeeping behind CQvBaseData::HostState.
// Only SysFuncs itself includes this header.
#ifndef WMA_SYSFUNCS_HOST_STATE_H_
#define WMA_SYSFUNCS_HOST_STATE_H_

#include <cstdint>
#include <vector>

#include "host/qv_base_data.h"
#include "sysfuncs/host_data.h"

struct CHostState {
  std::vector<CDataSource> Sources;  // DataSources points at Sources.data()
  std::vector<CHostPlot> Plots;
  bool Recording = false;
  std::vector<CHostCall> Calls;
  std::int64_t CallCounts[HostCallKindCount] = {};
  std::int64_t FailAt[HostCallKindCount] = {};  // the count that fails; 0: none
};

#endif  // WMA_SYSFUNCS_HOST_STATE_H_
