#include "runtime/numeric_series.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/bar_count.h"
#include "runtime/same_bytes.h"

namespace {

// Whether stored, 0 or more, is the position of a list in buffers.
bool NamesAList(const std::vector<std::vector<double>>& buffers, std::int16_t stored) {
  return static_cast<std::size_t>(stored) < buffers.size();
}

}  // namespace

CNumericSeries::CNumericSeries(const double& value, const std::string& name, CQvBaseData* data, bool keepLast)
    : Value(value), BufferIndex(-1), Data(data) {
  if (Data == nullptr || name.empty()) return;
  auto& index = Data->SeriesIndex;
  const auto found = index.lower_bound(name);  // the one ordered lookup
  // Read after the lookup, so that it is not held through it.
  const std::int32_t bar = Data->CurBar;
  if (bar < 0) return;
  const std::size_t length = static_cast<std::size_t>(bar) + 1;  // values the list must hold
  auto& buffers = Data->SeriesBuffers;
  // found's name is not less than name; it is name when it is no longer.
  if (found != index.end() && SameBytes(found->first, name)) {
    const std::int16_t stored = found->second;
    BufferIndex = stored;
    if (stored < 0) return;
    if (!NamesAList(buffers, stored)) {
      // An index naming no list breaks the store's rules; write nothing.
      BufferIndex = -1;
      return;
    }
    std::vector<double>& values = buffers[static_cast<std::size_t>(stored)];
    if (keepLast && !values.empty()) Value = values.back();
    if (values.size() + 1 == length) {
      values.push_back(Value);  // the next bar: the common case
    } else if (values.size() >= length) {
      values[length - 1] = Value;
    } else {
      values.resize(length, Value);  // all or nothing
    }
    return;
  }

  if (buffers.size() >= MaxSeriesCount) return;
  // Everything that can fail happens before the store changes: the new list,
  // room for it in SeriesBuffers, then the name's entry. The last step,
  // moving the list into its reserved place, cannot fail.
  std::vector<double> values;
  values.reserve(std::max(length, static_cast<std::size_t>(BarCount(*Data))));
  values.assign(length, Value);
  if (buffers.size() == buffers.capacity()) {
    buffers.reserve(std::min(MaxSeriesCount, std::max<std::size_t>(4, 2 * buffers.size())));
  }
  const auto position = static_cast<std::int16_t>(buffers.size());
  index.emplace_hint(found, name, position);
  buffers.push_back(std::move(values));
  BufferIndex = position;
}
