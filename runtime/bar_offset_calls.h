// Host calls made on an earlier bar or another data source.
//
// Each adapter points the host data object at a data source and at the bar
// barsAgo bars before CurBar, makes exactly one host call and puts CurBar
// back, also when the host call throws. A request that reaches before bar 0
// is made on bar 0 and, once the host call has returned, recorded by the
// look-back rule. DataIndex keeps the data source of the latest adapter call.
// source and barsAgo are the adapters' interface, for formulas that read
// other data sources or earlier bars; WMA itself passes 0 and 0.
//
// funcs is the function object Execute made; an object of another class, or
// one without a data object, gets no host call, changes nothing and yields
// InvalidValue. Exceptions from the host call pass to the caller.
// REQUIRES: CurBar minus barsAgo lies within the int32 range (a value beyond
// it is taken as the nearest bar within it).
#ifndef WMA_RUNTIME_BAR_OFFSET_CALLS_H_
#define WMA_RUNTIME_BAR_OFFSET_CALLS_H_

#include <cstdint>
#include <limits>
#include <string>

#include "host/invalid_value.h"
#include "host/sys_funcs.h"
#include "runtime/look_back.h"
#include "runtime/system_funcs_cast.h"

// The adapters are inline: the formula calls them with constant offsets,
// which the compiler then folds.
namespace bar_offset_detail {

inline std::int32_t Saturate(std::int64_t value) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t highest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value < lowest ? lowest : value > highest ? highest : value);
}

// Puts CurBar back on every way out of the frame.
class CCurBarRestore {
 public:
  explicit CCurBarRestore(CQvBaseData& data) noexcept : Data_(data), Saved_(data.CurBar) {}
  ~CCurBarRestore() { Data_.CurBar = Saved_; }
  CCurBarRestore(const CCurBarRestore&) = delete;
  CCurBarRestore& operator=(const CCurBarRestore&) = delete;
  std::int32_t Saved() const noexcept { return Saved_; }

 private:
  CQvBaseData& Data_;
  const std::int32_t Saved_;
};

// The frame both adapters share; hostCall makes the one host call.
template <class HostCall>
double OnBar(CSysFuncBase* funcs, std::int32_t source, std::int32_t barsAgo, HostCall hostCall) {
  CSystemFuncs* system = AsSystemFuncs(funcs);
  if (system == nullptr) return InvalidValue;
  CQvBaseData* data = system->GetData();
  if (data == nullptr) return InvalidValue;

  const CCurBarRestore restore(*data);
  data->DataIndex = source;
  const std::int32_t requested = Saturate(std::int64_t{restore.Saved()} - barsAgo);
  if (requested >= 0) {
    data->CurBar = requested;
    return hostCall(*system);
  }
  data->CurBar = 0;
  const double result = hostCall(*system);
  ApplyLookBack(*data, Saturate(-std::int64_t{requested}));
  return result;
}

}  // namespace bar_offset_detail

// The close of the bar barsAgo bars back on data source source.
inline double CloseAt(CSysFuncBase* funcs, std::int32_t source, std::int32_t barsAgo) {
  return bar_offset_detail::OnBar(funcs, source, barsAgo, [](CSystemFuncs& system) { return system.Close(); });
}

// Plots value under name on the bar barsAgo bars back on data source
// source; second, a and b reach the host's PlotNumeric unchanged. Returns
// what PlotNumeric returns.
inline double PlotNumericAt(CSysFuncBase* funcs, std::int32_t source, std::int32_t barsAgo, const std::string& name,
                            double value, double second, std::int32_t a, std::int32_t b) {
  return bar_offset_detail::OnBar(funcs, source, barsAgo,
                                  [&](CSystemFuncs& system) { return system.PlotNumeric(name, value, second, a, b); });
}

#endif  // WMA_RUNTIME_BAR_OFFSET_CALLS_H_
