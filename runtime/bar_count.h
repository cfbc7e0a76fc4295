// The host's bar count, as the plug-in reads it from the data object.
#ifndef WMA_RUNTIME_BAR_COUNT_H_
#define WMA_RUNTIME_BAR_COUNT_H_

#include <cstdint>
#include <limits>

#include "host/qv_base_data.h"

// The number of bars of record 0 of data source 0; 0 when the host has no
// data source or the source no record. A count past the int32 range is
// taken as the largest int32.
inline std::int32_t BarCount(const CQvBaseData& data) noexcept {
  if (data.DataSources == nullptr || data.DataSources[0].Records.empty()) return 0;
  const auto bars = data.DataSources[0].Records.front().Bars.size();
  // The second branch needs 2^31 bars (120 GB of bar records): no test
  // reaches it.
  constexpr auto most = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(bars < most ? bars : most);
}

#endif  // WMA_RUNTIME_BAR_COUNT_H_
