#include "runtime/numeric_series.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "runtime/bar_count.h"

namespace {

// Whether a and b hold the same bytes. Series names are a few bytes long:
// comparing them eight at a time, in place, beats a call to memcmp.
bool SameBytes(const std::string& a, const std::string& b) {
  const std::size_t size = a.size();
  if (size != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  std::size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, p + i, 8);
    std::memcpy(&y, q + i, 8);
    if (x != y) return false;
  }
  for (; i < size; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

}  // namespace

CNumericSeries::CNumericSeries(const double& value, const std::string& name, CQvBaseData* data, bool keepLast)
    : Value(value), BufferIndex(-1), Data(data) {
  if (Data == nullptr || name.empty()) return;
  const std::int32_t bar = Data->CurBar;
  if (bar < 0) return;
  const std::size_t length = static_cast<std::size_t>(bar) + 1;  // values the list must hold

  auto& index = Data->SeriesIndex;
  auto& buffers = Data->SeriesBuffers;
  const auto found = index.lower_bound(name);  // the one ordered lookup
  // found's name is not less than name; it is name when it is no longer.
  if (found != index.end() && SameBytes(found->first, name)) {
    const std::int16_t stored = found->second;
    BufferIndex = stored;
    if (stored < 0) return;
    if (static_cast<std::size_t>(stored) >= buffers.size()) {
      // An index naming no list breaks the store's rules; write nothing.
      BufferIndex = -1;
      return;
    }
    std::vector<double>& values = buffers[static_cast<std::size_t>(stored)];
    if (keepLast && !values.empty()) Value = values.back();
    if (values.size() >= length) {
      values[length - 1] = Value;
    } else if (values.size() + 1 == length) {
      values.push_back(Value);  // the next bar: the common case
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
