// The stand-in host's private bookkeeping behind CQvBaseData::HostState.
// Only SysFuncs itself includes this header.
#ifndef WMA_SYSFUNCS_HOST_STATE_H_
#define WMA_SYSFUNCS_HOST_STATE_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "host/qv_base_data.h"
#include "sysfuncs/host_data.h"

struct CHostState {
  std::vector<CDataSource> Sources;  // DataSources points at Sources.data()
  std::size_t SourceCount = 0;       // Sources.size(), kept for the per-bar calls
  std::vector<CHostPlot> Plots;
  // The line of the latest plot, or null: a formula plots the same name bar
  // after bar, so PlotNumeric compares the name with this one before it
  // searches. Set whenever Plots changes.
  CHostPlot* LastLine = nullptr;
  bool Recording = false;
  std::vector<CHostCall> Calls;
  std::int64_t CallCounts[HostCallKindCount] = {};
  std::int64_t FailAt[HostCallKindCount] = {};  // 0: never
  // The count from which a call of each kind must be recorded or failed,
  // from Recording and FailAt, so that the per-bar calls test one number.
  std::int64_t NoticeFrom[HostCallKindCount];

  CHostState() noexcept { Renotice(); }

  // Sets NoticeFrom after a change of Recording or FailAt.
  void Renotice() noexcept {
    for (int k = 0; k < HostCallKindCount; ++k) NoticeFrom[k] = Recording ? 0 : FailAt[k] > 0 ? FailAt[k] : Never;
  }

  static constexpr std::int64_t Never = std::numeric_limits<std::int64_t>::max();
};

#endif  // WMA_SYSFUNCS_HOST_STATE_H_
