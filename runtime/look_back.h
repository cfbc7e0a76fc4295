// The look-back rule: how a read that reaches before bar 0 is recorded in
// the host data object.
#ifndef WMA_RUNTIME_LOOK_BACK_H_
#define WMA_RUNTIME_LOOK_BACK_H_

#include <cstdint>

#include "host/qv_base_data.h"

// Records that a read asked for barsBefore bars before bar 0: when that is
// more than MaxLookBack, MaxLookBack becomes barsBefore and LookBackExceeded
// 1. Otherwise neither changes, even where the host has cleared the flag.
// Nothing in the plug-in lowers MaxLookBack or clears LookBackExceeded.
inline void ApplyLookBack(CQvBaseData& data, std::int32_t barsBefore) noexcept {
  if (data.MaxLookBack < barsBefore) {
    data.MaxLookBack = barsBefore;
    data.LookBackExceeded = 1;
  }
}

#endif  // WMA_RUNTIME_LOOK_BACK_H_
