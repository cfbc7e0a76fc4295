// Series variables: formula values kept bar by bar in the host data object.
//
// A series' history lives in the host's series store (SeriesIndex names it,
// SeriesBuffers holds its values, position b holding bar b), so it lasts
// from bar to bar and from one Execute call to the next for as long as the
// host keeps the data object. The store's rules:
//   - a new series gets the next position, the number of lists before it;
//   - every index of 0 or more in SeriesIndex names an existing list, and
//     no two names share a list; at most 32768 series, indices 0 to 32767;
//   - nothing is ever removed, and lists only grow, at their end.
//
// CNumericSeries is the handle formula code makes afresh on every bar. Like
// a string view it is a small value, intentionally cheap to copy, owning
// nothing: every copy refers to the same stored list. A handle is made and
// read on one bar, on the thread that called Execute.
#ifndef WMA_RUNTIME_NUMERIC_SERIES_H_
#define WMA_RUNTIME_NUMERIC_SERIES_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/invalid_value.h"
#include "host/qv_base_data.h"
#include "runtime/compiler_hints.h"
#include "runtime/look_back.h"

// Most series one data object holds: indices are int16.
inline constexpr std::size_t MaxSeriesCount = 32768;

class CNumericSeries {
 public:
  // Finds the series called name in data's store, or creates it, and stores
  // the bar's value at position CurBar: gaps since the series was last
  // written, and the bars before a new series' first bar, are filled with
  // that value. With keepLast, an existing non-empty list's last value is
  // stored instead of value (and becomes Value). keepLast is the series
  // handle's interface, for formulas that carry a value forward; WMA passes
  // false.
  //
  // The handle gets no list, and nothing is written, when data is null, the
  // name is empty, the name's stored index is negative, CurBar is negative,
  // or the name is new and the store already holds MaxSeriesCount series.
  //
  // Throws what the standard library throws when memory runs out; the store
  // is then as it was before, but for whole values appended to an existing
  // list.
  CNumericSeries(const double& value, const std::string& name, CQvBaseData* data, bool keepLast);

  // The series' value barsAgo bars before the host's current bar. A read
  // that reaches before bar 0 answers with the value at bar 0 and is
  // recorded by the look-back rule. InvalidValue, with nothing recorded,
  // when the handle has no list, barsAgo or CurBar is negative, or the bar
  // lies past the end of the list (the handle is read after CurBar moved on).
  // REQUIRES: the host has removed no list from the store since the handle
  // was made (the constructor gives a handle only an index that names one).
  double At(std::int32_t barsAgo) const {
    if (Data == nullptr || BufferIndex < 0 || barsAgo < 0) return InvalidValue;
    // Loaded before any test of their own, so that a loop of reads, as the
    // weighted average makes, loads them once.
    const std::vector<double>& values = Data->SeriesBuffers[static_cast<std::size_t>(BufferIndex)];
    const double* first = values.data();
    const std::size_t size = values.size();
    const std::int32_t bar = Data->CurBar;
    // bar - barsAgo in the width of an index, in unsigned arithmetic so that
    // it cannot overflow. Where an index has 32 bits it wraps round for a
    // negative bar, so nothing is readable then; where it has 64 bits it is
    // exact, and the loop of reads runs shorter without the test.
    const auto position =
        static_cast<std::ptrdiff_t>(static_cast<std::size_t>(bar) - static_cast<std::size_t>(barsAgo));
    const std::size_t readable = sizeof(position) > sizeof(bar) || bar >= 0 ? size : 0;
    // A negative position, as an index, lies past every list.
    if (WMA_LIKELY(static_cast<std::size_t>(position) < readable)) return first[position];
    if (position >= 0 || bar < 0) return InvalidValue;
    // The mask changes nothing here (0 < -position <= the largest int32); it
    // keeps the compiler working from position, not from a counter of its own.
    ApplyLookBack(*Data, static_cast<std::int32_t>(static_cast<std::size_t>(-position) & 0x7fffffffU));
    return size == 0 ? InvalidValue : first[0];
  }

  // The value written for the bar the handle was made on.
  double Value;
  // Position of the series' list in SeriesBuffers; negative for none.
  std::int16_t BufferIndex;
  // The host data object holding the list; not owned, may be null.
  CQvBaseData* Data;
};

#endif  // WMA_RUNTIME_NUMERIC_SERIES_H_
