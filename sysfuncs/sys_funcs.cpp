// The stand-in host's function object: Close, PlotNumeric and BarCheckout
// over the bars and plot lines of a CHostData, observed call by call.
//
// These calls run once per bar each, so they are written as a well-built
// host would write them: a counter and one test on the common path, and the
// plot line of the previous call remembered rather than searched for.

#include "host/sys_funcs.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "runtime/invalid_value.h"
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

// The uncommon part of Observe: recording the call, or failing it.
CHostCall* ObserveSlowly(CHostState& state, const CQvBaseData* data, CHostCallKind kind, std::int64_t count) {
  CHostCall* call = nullptr;
  if (state.Recording) {
    CHostCall record;
    record.Kind = kind;
    record.Data = data;
    record.CurBar = data->CurBar;
    record.DataIndex = data->DataIndex;
    record.MaxLookBack = data->MaxLookBack;
    record.LookBackExceeded = data->LookBackExceeded;
    state.Calls.push_back(std::move(record));
    call = &state.Calls.back();
  }
  const auto k = static_cast<int>(kind);
  if (count == state.FailAt[k] && kind != CHostCallKind::Destruct) {
    state.FailAt[k] = 0;
    throw std::runtime_error(std::string("stand-in host: injected failure in ") + KindName(kind));
  }
  return call;
}

// Counts a call of kind on data and records it while recording is on.
// Returns the record to complete, or null when nothing is recorded.
// Throws std::runtime_error when the call was told to fail.
inline CHostCall* Observe(const CQvBaseData* data, CHostCallKind kind) {
  CHostState* state = data->HostState;
  if (state == nullptr) return nullptr;
  const auto k = static_cast<int>(kind);
  const std::int64_t count = ++state->CallCounts[k];
  // FailAt is 0 when no failure is set, and a count is never 0.
  if (!state->Recording && count != state->FailAt[k]) return nullptr;
  return ObserveSlowly(*state, data, kind, count);
}

// The bars of record 0 of source, or null.
inline const std::vector<CBar>* SourceBars(const CQvBaseData& data, std::int32_t source) {
  if (data.DataSources == nullptr || source < 0) return nullptr;
  const std::size_t sources = data.HostState != nullptr ? data.HostState->SourceCount : 1;
  if (static_cast<std::size_t>(source) >= sources) return nullptr;
  const std::vector<CSourceRecord>& records = data.DataSources[source].Records;
  return records.empty() ? nullptr : &records.front().Bars;
}

// A name of 1 to 7 bytes packed with its length into one word, which equals
// another name's key exactly when the names are equal; 0 for other names.
inline std::uint64_t ShortNameKey(const std::string& name) {
  const std::size_t size = name.size();
  if (size == 0 || size > 7) return 0;
  std::uint64_t key = size;
  for (std::size_t i = 0; i < size; ++i) key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (i + 1));
  return key;
}

CHostPlot& PlotLine(CHostState& state, const std::string& name) {
  const std::uint64_t key = ShortNameKey(name);
  if (key != 0 && key == state.LastPlotKey) return state.Plots[state.LastPlot];
  std::size_t found = 0;
  while (found < state.Plots.size() && state.Plots[found].Name != name) ++found;
  if (found == state.Plots.size()) {
    CHostPlot line;
    line.Name = name;
    state.Plots.push_back(std::move(line));
  }
  state.LastPlot = found;
  state.LastPlotKey = key;
  return state.Plots[found];
}

}  // namespace

CSysFuncBase::CSysFuncBase(CQvBaseData* data) noexcept : Data_(data) {}

CSysFuncBase::~CSysFuncBase() = default;

CQvBaseData* CSysFuncBase::GetData() const { return Data_; }

CSystemFuncs::CSystemFuncs(CQvBaseData* data) : CSysFuncBase(data) {
  if (data != nullptr) Observe(data, CHostCallKind::Construct);
}

CSystemFuncs::~CSystemFuncs() {
  if (Data_ == nullptr) return;
  try {
    Observe(Data_, CHostCallKind::Destruct);
  } catch (...) {
    // Only recording can fail here (out of memory); a destructor must not throw.
  }
}

void CSystemFuncs::BarCheckout() { Observe(Data_, CHostCallKind::BarCheckout); }

double CSystemFuncs::Close() {
  const CQvBaseData& data = *Data_;
  Observe(&data, CHostCallKind::Close);
  const std::vector<CBar>* bars = SourceBars(data, data.DataIndex);
  if (bars == nullptr || data.CurBar < 0 || static_cast<std::size_t>(data.CurBar) >= bars->size()) {
    return InvalidValue;
  }
  return (*bars)[static_cast<std::size_t>(data.CurBar)].Close;
}

double CSystemFuncs::PlotNumeric(const std::string& name, double value, double second, long a, long b) {
  const CQvBaseData& data = *Data_;
  if (CHostCall* call = Observe(&data, CHostCallKind::PlotNumeric)) {
    call->PlotName = name;
    call->Value = value;
    call->Second = second;
    call->A = a;
    call->B = b;
  }
  CHostState* state = data.HostState;
  if (state == nullptr) return value;
  CHostPlot& line = PlotLine(*state, name);
  // Lines run along the bars of data source 0; a plot on a bar that is not
  // there is dropped.
  const std::vector<CBar>* bars = SourceBars(data, 0);
  const std::int32_t bar = data.CurBar;
  if (bars == nullptr || bar < 0 || static_cast<std::size_t>(bar) >= bars->size()) return value;
  const auto at = static_cast<std::size_t>(bar);
  // The flags grow first: when memory runs out between the two resizes, the
  // values stay the shorter list, and the next plot grows both again.
  if (line.Values.size() <= at) {
    line.Plotted.resize(bars->size());
    line.Values.resize(bars->size());
  }
  line.Values[at] = value;
  line.Plotted[at] = 1;
  return value;
}
