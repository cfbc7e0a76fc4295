// The stand-in host's private bookkeeping behind CQvBaseData::HostState.
// Only SysFuncs itself includes this header.
#ifndef WMA_SYSFUNCS_HOST_STATE_H_
#define WMA_SYSFUNCS_HOST_STATE_H_

#include <cstdint>
#include <functional>
#include <vector>

#include "host/qv_base_data.h"
#include "sysfuncs/host_data.h"

// The stand-in host's bookkeeping of a data object; set as its HostState.
struct CHostState {
  std::vector<CDataSource> Sources;  // DataSources points at Sources.data()
  std::vector<CHostPlot> Plots;
  bool Recording = false;
  std::vector<CHostCall> Calls;
  std::int64_t CallCounts[HostCallKindCount] = {};
  std::int64_t FailAt[HostCallKindCount] = {};  // the count that fails; 0: none
  std::function<void()> AtBarCheckout;
};

// The bookkeeping of data, or null for a data object this host did not make.
inline CHostState* StateOf(const CQvBaseData& data) noexcept { return static_cast<CHostState*>(data.HostState); }

#endif  // WMA_SYSFUNCS_HOST_STATE_H_
