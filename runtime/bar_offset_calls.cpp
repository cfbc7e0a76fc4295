/*
 * Runs one Close or PlotNumeric call with the host data object moved to another bar and data
 * source. Both entry points wrap their call in a lambda for OnBar, which sets DataIndex and CurBar
 * and lets CCurBarRestore's destructor undo the CurBar change. A bar before 0 is replaced by bar
 * 0, and its distance goes to ApplyLookBack.
 */
#include "runtime/bar_offset_calls.h"

#include <limits>

#include "runtime/invalid_value.h"
#include "runtime/look_back.h"

namespace {

std::int32_t Saturate(std::int64_t value) {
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
  auto* system = dynamic_cast<CSystemFuncs*>(funcs);
  if (system == nullptr) return InvalidValue;
  CQvBaseData* data = system->GetData();
  if (data == nullptr) return InvalidValue;

  const CCurBarRestore restore(*data);
  data->DataIndex = source;
  // Widened before subtracting, as an int32 difference could overflow. CurBar 5 with barsAgo 2
  // gives 3; CurBar 1 with barsAgo 4 gives -3 and takes the path below.
  const std::int32_t requested = Saturate(std::int64_t{restore.Saved()} - barsAgo);
  if (requested >= 0) {
    data->CurBar = requested;
    return hostCall(*system);
  }
  data->CurBar = 0;
  const double result = hostCall(*system);
  // Reached only when the host call returns, so a throw leaves MaxLookBack alone. For -3 it passes
  // 3; negating the lowest int32 needs 64 bits and saturates to 2147483647.
  ApplyLookBack(*data, Saturate(-std::int64_t{requested}));
  return result;
}

}  // namespace

double CloseAt(CSysFuncBase* funcs, std::int32_t source, std::int32_t barsAgo) {
  return OnBar(funcs, source, barsAgo, [](CSystemFuncs& system) { return system.Close(); });
}

double PlotNumericAt(CSysFuncBase* funcs, std::int32_t source, std::int32_t barsAgo, const std::string& name,
                     double value, double second, std::int32_t a, std::int32_t b) {
  return OnBar(funcs, source, barsAgo,
               [&](CSystemFuncs& system) { return system.PlotNumeric(name, value, second, a, b); });
}
