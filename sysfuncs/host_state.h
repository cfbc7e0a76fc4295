// The stand-in host's private bookkeeping behind CQvBaseData::HostState.
// Only SysFuncs itself includes this header.
#ifndef WMA_SYSFUNCS_HOST_STATE_H_
#define WMA_SYSFUNCS_HOST_STATE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/qv_base_data.h"
#include "sysfuncs/host_data.h"

struct CHostState {
  std::vector<CDataSource> Sources;  // DataSources points at Sources.data()
  std::size_t SourceCount = 0;       // Sources.size(), kept for the per-bar calls
  std::vector<CHostPlot> Plots;
  // The line of the latest plot: a formula plots the same name bar after
  // bar, so PlotNumeric compares the name with this one before it searches.
  std::size_t LastPlot = 0;
  std::uint64_t LastPlotKey = 0;  // ShortNameKey of that line's name; 0 for none
  bool Recording = false;
  std::vector<CHostCall> Calls;
  std::int64_t CallCounts[HostCallKindCount] = {};
  std::int64_t FailAt[HostCallKindCount] = {};  // 0: never
};

#endif  // WMA_SYSFUNCS_HOST_STATE_H_
