// Bars built from trades, one tick at a time. A bar covers the interval
// [start, start + interval), its start a whole number of intervals from
// 1970-01-01 00:00 UTC (floored, so before 1970 too); its open is the first
// tick to arrive in it, its high and low run with the ticks, its close is
// the last and its volume the sum of their sizes. An interval without
// ticks makes no bar. Only the forming bar is held: the caller takes each
// bar as it closes, so that a batch run and one fed tick by tick see the
// same bars and learn the same thing of each tick.
//
// A value type. Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_TICK_BARS_H_
#define WMA_TOOLS_WMA_RUN_INPUT_TICK_BARS_H_

#include <cstdint>
#include <optional>

struct CTick {
  std::int64_t Time = 0;  // nanoseconds since 1970-01-01 00:00 UTC
  double Price = 0.0;
  double Size = 1.0;
};

struct CTickBar {
  std::int64_t Start = 0;  // nanoseconds since 1970-01-01 00:00 UTC
  double Open = 0.0;
  double High = 0.0;
  double Low = 0.0;
  double Close = 0.0;
  double Volume = 0.0;
};

// What a tick did.
enum class CTickEffect {
  Opened,    // the first bar: it opened with this tick
  Updated,   // the forming bar took it
  Closed,    // it fell in a later interval: the forming bar closed (Closed()) and a new one opened
  Late,      // it fell in an interval before the forming bar's: nothing changed
  Unplaced,  // its bar would start before the earliest time an int64 holds: nothing changed
};

class CTickBars {
 public:
  // REQUIRES: interval >= 1 (nanoseconds).
  explicit CTickBars(std::int64_t interval) : Interval_(interval) {}

  std::int64_t Interval() const noexcept { return Interval_; }

  // Folds tick into the bars and says what it did.
  CTickEffect Add(const CTick& tick);

  // The bar forming, none before the first tick.
  const std::optional<CTickBar>& Forming() const noexcept { return Forming_; }
  // The bar the last Add that returned Closed closed.
  const CTickBar& Closed() const noexcept { return Closed_; }

  // The start of the bar time falls in; none when that start is before
  // the earliest time an int64 of nanoseconds holds.
  std::optional<std::int64_t> StartOf(std::int64_t time) const noexcept;

 private:
  const std::int64_t Interval_;
  std::optional<CTickBar> Forming_;
  CTickBar Closed_;
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_TICK_BARS_H_
