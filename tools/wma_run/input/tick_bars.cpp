#include "tools/wma_run/input/tick_bars.h"

#include <algorithm>
#include <limits>

std::optional<std::int64_t> CTickBars::StartOf(std::int64_t time) const noexcept {
  std::int64_t past = time % Interval_;
  if (past < 0) past += Interval_;
  // time - past would pass below the least int64.
  if (time < std::numeric_limits<std::int64_t>::min() + past) return std::nullopt;
  return time - past;
}

CTickEffect CTickBars::Add(const CTick& tick) {
  const std::optional<std::int64_t> start = StartOf(tick.Time);
  if (!start) return CTickEffect::Unplaced;
  if (Forming_ && *start == Forming_->Start) {
    CTickBar& bar = *Forming_;
    bar.High = std::max(bar.High, tick.Price);
    bar.Low = std::min(bar.Low, tick.Price);
    bar.Close = tick.Price;
    bar.Volume += tick.Size;
    return CTickEffect::Updated;
  }
  if (Forming_ && *start < Forming_->Start) return CTickEffect::Late;
  const bool first = !Forming_;
  if (!first) Closed_ = *Forming_;
  Forming_ = CTickBar{*start, tick.Price, tick.Price, tick.Price, tick.Price, tick.Size};
  return first ? CTickEffect::Opened : CTickEffect::Closed;
}
