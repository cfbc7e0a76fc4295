// The stand-in host's function object: Close, PlotNumeric and BarCheckout
// over the bars and plot lines of a CHostData, observed call by call.
//
// These calls run once per bar each, so they are written as a well-built
// host would write them: a counter and one test on the common path, the
// plot line of the previous call remembered rather than searched for, lines
// sized to the bars when they grow, and every rare path out of line, so
// that the common one saves no registers for it.

#include "host/sys_funcs.h"

#include <stdexcept>
#include <string>

#include "runtime/compiler_hints.h"
#include "runtime/invalid_value.h"
#include "runtime/same_bytes.h"
#include "sysfuncs/host_state.h"

namespace {

const char* KindName(CHostCallKind kind) {
  switch (kind) {
    case CHostCallKind::Construct:
      return "the constructor";
    case CHostCallKind::Close:
      return "Close";
    case CHostCallKind::PlotNumeric:
      return "PlotNumeric";
    case CHostCallKind::BarCheckout:
      return "BarCheckout";
    case CHostCallKind::Destruct:
      return "the destructor";
  }
  return "a host call";
}

// Counts a call of kind on data. Returns true when that is all the call
// needs observed; false when it must also be recorded or failed, which
// Notice then does.
inline bool CountQuietly(const CQvBaseData& data, CHostCallKind kind) {
  CHostState* state = data.HostState;
  if (state == nullptr) return true;
  const auto k = static_cast<int>(kind);
  return WMA_LIKELY(++state->CallCounts[k] < state->NoticeFrom[k]);
}

// The rest of observing a call that CountQuietly counted: records it while
// recording is on and returns the record to complete (null when nothing is
// recorded); throws std::runtime_error when the call was told to fail.
WMA_NOINLINE CHostCall* Notice(const CQvBaseData& data, CHostCallKind kind) {
  CHostState& state = *data.HostState;
  CHostCall* call = nullptr;
  if (state.Recording) {
    CHostCall record;
    record.Kind = kind;
    record.Data = &data;
    record.CurBar = data.CurBar;
    record.DataIndex = data.DataIndex;
    record.MaxLookBack = data.MaxLookBack;
    record.LookBackExceeded = data.LookBackExceeded;
    state.Calls.push_back(std::move(record));
    call = &state.Calls.back();
  }
  const auto k = static_cast<int>(kind);
  if (state.CallCounts[k] == state.FailAt[k] && kind != CHostCallKind::Destruct) {
    state.FailAt[k] = 0;
    state.Renotice();
    throw std::runtime_error(std::string("stand-in host: injected failure in ") + KindName(kind));
  }
  return call;
}

inline void Observe(const CQvBaseData& data, CHostCallKind kind) {
  if (!CountQuietly(data, kind)) Notice(data, kind);
}

// The bars of record 0 of source, or null.
inline const std::vector<CBar>* SourceBars(const CQvBaseData& data, std::int32_t source) {
  if (data.DataSources == nullptr) return nullptr;
  const std::size_t sources = data.HostState != nullptr ? data.HostState->SourceCount : 1;
  // A negative source, as an unsigned number, is past every count.
  if (static_cast<std::size_t>(std::int64_t{source}) >= sources) return nullptr;
  const std::vector<CSourceRecord>& records = data.DataSources[source].Records;
  return records.empty() ? nullptr : &records.front().Bars;
}

// Whether bar is a position in bars.
inline bool HasBar(const std::vector<CBar>& bars, std::int32_t bar) {
  return static_cast<std::size_t>(std::int64_t{bar}) < bars.size();
}

inline double CloseOf(const CQvBaseData& data) {
  const std::vector<CBar>* bars = SourceBars(data, data.DataIndex);
  if (bars == nullptr || !HasBar(*bars, data.CurBar)) return InvalidValue;
  return (*bars)[static_cast<std::size_t>(data.CurBar)].Close;
}

WMA_NOINLINE double CloseNoticed(const CQvBaseData& data) {
  Notice(data, CHostCallKind::Close);
  return CloseOf(data);
}

// Plots value under name at the current bar, the general way: finds or
// adds the line, which becomes the remembered one, drops a plot on a bar
// that data source 0 does not have, and grows the line to the bars.
WMA_NOINLINE double PlotGenerally(CHostState& state, const CQvBaseData& data, const std::string& name, double value) {
  std::size_t found = 0;
  while (found < state.Plots.size() && state.Plots[found].Name != name) ++found;
  if (found == state.Plots.size()) {
    CHostPlot line;
    line.Name = name;
    state.Plots.push_back(std::move(line));
  }
  CHostPlot& line = state.Plots[found];
  state.LastLine = &line;
  const std::vector<CBar>* bars = SourceBars(data, 0);
  const std::int32_t bar = data.CurBar;
  if (bars == nullptr || !HasBar(*bars, bar)) return value;
  const auto at = static_cast<std::size_t>(bar);
  if (line.Plotted.size() <= at) {
    // The values first: when memory runs out in between, the flags stay the
    // shorter list, and the next plot grows both again.
    line.Values.resize(bars->size(), CHostPlot::NotPlotted);
    line.Plotted.resize(bars->size());
  }
  line.Values[at] = value;
  line.Plotted[at] = 1;
  return value;
}

// PlotGenerally's common case made short: the remembered line, named with at
// most ShortBytes bytes, on a bar it already holds (a longer name takes the
// general way every time: still right, and rare in a formula). A line never
// holds more bars than data source 0, since it grows only to the bars there
// and bars are only ever added.
inline double PlotOn(const CQvBaseData& data, const std::string& name, double value) {
  CHostState* state = data.HostState;
  if (state == nullptr) return value;
  CHostPlot* line = state->LastLine;
  const auto at = static_cast<std::size_t>(std::int64_t{data.CurBar});  // a negative bar is past every line
  if (WMA_LIKELY(line != nullptr && SameShortBytes(line->Name, name) && at < line->Plotted.size())) {
    line->Values[at] = value;
    line->Plotted[at] = 1;
    return value;
  }
  return PlotGenerally(*state, data, name, value);
}

WMA_NOINLINE double PlotNoticed(const CQvBaseData& data, const std::string& name, double value, double second, long a,
                                long b) {
  if (CHostCall* call = Notice(data, CHostCallKind::PlotNumeric)) {
    call->PlotName = name;
    call->Value = value;
    call->Second = second;
    call->A = a;
    call->B = b;
  }
  return PlotOn(data, name, value);
}

}  // namespace

CSysFuncBase::CSysFuncBase(CQvBaseData* data) noexcept : Data_(data) {}

CSysFuncBase::~CSysFuncBase() = default;

CQvBaseData* CSysFuncBase::GetData() const { return Data_; }

CSystemFuncs::CSystemFuncs(CQvBaseData* data) : CSysFuncBase(data) {
  if (data != nullptr) Observe(*data, CHostCallKind::Construct);
}

CSystemFuncs::~CSystemFuncs() {
  if (Data_ == nullptr) return;
  try {
    Observe(*Data_, CHostCallKind::Destruct);
  } catch (...) {
    // Only recording can fail here (out of memory); a destructor must not throw.
  }
}

void CSystemFuncs::BarCheckout() { Observe(*Data_, CHostCallKind::BarCheckout); }

// The rare paths are out of line and their calls are the calls' last step,
// so that the common path saves no registers.

double CSystemFuncs::Close() {
  const CQvBaseData& data = *Data_;
  if (!CountQuietly(data, CHostCallKind::Close)) return CloseNoticed(data);
  return CloseOf(data);
}

double CSystemFuncs::PlotNumeric(const std::string& name, double value, double second, long a, long b) {
  const CQvBaseData& data = *Data_;
  if (!CountQuietly(data, CHostCallKind::PlotNumeric)) return PlotNoticed(data, name, value, second, a, b);
  return PlotOn(data, name, value);
}
