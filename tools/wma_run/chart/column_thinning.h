// A line thinned to the pixel columns it is drawn on: for each column, the
// first, the lowest, the highest and the last of its bars that can be
// drawn, in bar order. Drawn as a polyline, those points colour the same
// pixels as the line through every bar (the M4 aggregation of Jugel et al.,
// "M4: A Visualization-Oriented Time Series Data Aggregation", VLDB 2014),
// so a chart costs about four points a column whatever the number of bars.
//
// A column of four bars or fewer keeps them all, with the breaks that
// values that cannot be drawn leave: a short series draws as it would
// without thinning. In a column of more, a gap is narrower than the column
// and cannot be seen, so its points are joined; the line breaks where such
// a column has no point that can be drawn. Values only; not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_CHART_COLUMN_THINNING_H_
#define WMA_TOOLS_WMA_RUN_CHART_COLUMN_THINNING_H_

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/invalid_value.h"

// Values that are not finite, and the unreadable-value marker InvalidValue,
// leave a gap in their line; every other value is drawn, however large.
// -InvalidValue is no marker: the host interface answers only InvalidValue,
// and the lowest double is a value like any other.
inline bool Drawable(double value) { return std::isfinite(value) && value != InvalidValue; }

// Bars 0 to bars - 1 spread evenly from the left edge of a plot, x 0, to its
// right edge, x width (the last bar), and grouped by the pixel column
// [k, k + 1) that their x falls in: columns 0 to width, the last holding the
// last bar alone. A single bar is in the last column.
class CPixelColumns {
 public:
  // REQUIRES: width > 0.
  CPixelColumns(std::size_t bars, std::uint32_t width) : Bars_(bars), Width_(width) {}
  std::size_t Count() const { return std::size_t{Width_} + 1; }
  // The first bar whose x is at least column, computed exactly in integers:
  // the smallest bar with bar * width >= column * (bars - 1).
  std::size_t Begin(std::size_t column) const {
    if (column > Width_) return Bars_;
    const std::uint64_t spread = Bars_ > 0 ? static_cast<std::uint64_t>(Bars_ - 1) : 0;
    return static_cast<std::size_t>((column * spread + Width_ - 1) / Width_);
  }
  std::size_t End(std::size_t column) const { return Begin(column + 1); }

 private:
  std::size_t Bars_;
  std::uint32_t Width_;
};

struct CLinePoint {
  std::size_t Bar;
  double Value;
  bool StartsLine;  // true: not joined to the point before (the first, or after a break)
};

// The points of the line through valueAt(0) to valueAt(bars - 1) that a
// plot of columns needs, in bar order, at most four a column. valueAt(bar)
// returns the value of bar, not drawable where the line has none.
template <class ValueAt>
std::vector<CLinePoint> ThinnedLine(const CPixelColumns& columns, ValueAt valueAt) {
  std::vector<CLinePoint> points;
  bool broken = true;  // the next point starts a line
  const auto add = [&points, &broken](std::size_t bar, double value) {
    points.push_back(CLinePoint{bar, value, broken});
    broken = false;
  };
  for (std::size_t column = 0; column < columns.Count(); ++column) {
    const std::size_t begin = columns.Begin(column);
    const std::size_t end = columns.End(column);
    if (end - begin <= 4) {
      for (std::size_t bar = begin; bar < end; ++bar) {
        const double value = valueAt(bar);
        if (Drawable(value)) {
          add(bar, value);
        } else {
          broken = true;
        }
      }
      continue;
    }
    std::size_t first = end, last = end, lowest = end, highest = end;
    double low = 0.0, high = 0.0;
    for (std::size_t bar = begin; bar < end; ++bar) {
      const double value = valueAt(bar);
      if (!Drawable(value)) continue;
      if (first == end) {
        first = lowest = highest = bar;
        low = high = value;
      } else if (value < low) {
        low = value;
        lowest = bar;
      } else if (value > high) {
        high = value;
        highest = bar;
      }
      last = bar;
    }
    if (first == end) {
      broken = true;
      continue;
    }
    std::size_t kept[4] = {first, lowest, highest, last};
    std::sort(kept, kept + 4);
    for (std::size_t i = 0; i < 4; ++i) {
      if (i == 0 || kept[i] != kept[i - 1]) add(kept[i], valueAt(kept[i]));
    }
  }
  return points;
}

#endif  // WMA_TOOLS_WMA_RUN_CHART_COLUMN_THINNING_H_
