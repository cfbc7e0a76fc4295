// The stand-in host's function object: Close, PlotNumeric and BarCheckout
// over the bars and plot lines of a CHostData, observed call by call.

#include "host/sys_funcs.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/invalid_value.h"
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

// Counts a call of kind on data and, while recording is on, records it;
// returns the record for the caller to complete, or null. Throws
// std::runtime_error when the call was told to fail (the destructor never
// is).
CHostCall* Observe(const CQvBaseData& data, CHostCallKind kind) {
  CHostState* state = StateOf(data);
  if (state == nullptr) return nullptr;
  const auto k = static_cast<int>(kind);
  ++state->CallCounts[k];
  CHostCall* call = nullptr;
  if (state->Recording) {
    CHostCall record;
    record.Kind = kind;
    record.Data = &data;
    record.CurBar = data.CurBar;
    record.DataIndex = data.DataIndex;
    record.MaxLookBack = data.MaxLookBack;
    record.LookBackExceeded = data.LookBackExceeded;
    state->Calls.push_back(std::move(record));
    call = &state->Calls.back();
  }
  if (state->FailAt[k] != 0 && state->CallCounts[k] == state->FailAt[k] && kind != CHostCallKind::Destruct) {
    state->FailAt[k] = 0;
    throw std::runtime_error(std::string("stand-in host: injected failure in ") + KindName(kind));
  }
  return call;
}

// The bars of record 0 of source, or null when there is no such source or
// record. A data object that this host did not make has one source.
const std::vector<CBar>* SourceBars(const CQvBaseData& data, std::int32_t source) {
  if (data.DataSources == nullptr) return nullptr;
  const std::size_t sources = StateOf(data) != nullptr ? StateOf(data)->Sources.size() : 1;
  if (source < 0 || static_cast<std::size_t>(source) >= sources) return nullptr;
  const std::vector<CSourceRecord>& records = data.DataSources[source].Records;
  return records.empty() ? nullptr : &records.front().Bars;
}

bool HasBar(const std::vector<CBar>& bars, std::int32_t bar) {
  return bar >= 0 && static_cast<std::size_t>(bar) < bars.size();
}

// Plots value under name at the current bar: finds or adds the line, and
// grows it to the bars of data source 0. A plot on a bar that source 0
// does not have is dropped.
void Plot(CHostState& state, const CQvBaseData& data, const std::string& name, double value) {
  auto line = std::find_if(state.Plots.begin(), state.Plots.end(),
                           [&](const CHostPlot& plotted) { return plotted.Name == name; });
  if (line == state.Plots.end()) {
    CHostPlot added;
    added.Name = name;
    state.Plots.push_back(std::move(added));
    line = state.Plots.end() - 1;
  }
  const std::vector<CBar>* bars = SourceBars(data, 0);
  if (bars == nullptr || !HasBar(*bars, data.CurBar)) return;
  const auto at = static_cast<std::size_t>(data.CurBar);
  if (line->Plotted.size() <= at) {
    // The values first: when memory runs out in between, the flags stay the
    // shorter list, and the next plot grows both again.
    line->Values.resize(bars->size(), CHostPlot::NotPlotted);
    line->Plotted.resize(bars->size());
  }
  line->Values[at] = value;
  line->Plotted[at] = 1;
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

void CSystemFuncs::BarCheckout() {
  Observe(*Data_, CHostCallKind::BarCheckout);
  CHostState* state = StateOf(*Data_);
  if (state == nullptr || !state->AtBarCheckout) return;
  // A copy: the action may replace itself.
  const std::function<void()> action = state->AtBarCheckout;
  action();
}

double CSystemFuncs::Close() {
  Observe(*Data_, CHostCallKind::Close);
  const std::vector<CBar>* bars = SourceBars(*Data_, Data_->DataIndex);
  if (bars == nullptr || !HasBar(*bars, Data_->CurBar)) return InvalidValue;
  return (*bars)[static_cast<std::size_t>(Data_->CurBar)].Close;
}

double CSystemFuncs::PlotNumeric(const std::string& name, double value, double second, long a, long b) {
  if (CHostCall* call = Observe(*Data_, CHostCallKind::PlotNumeric)) {
    call->PlotName = name;
    call->Value = value;
    call->Second = second;
    call->A = a;
    call->B = b;
  }
  if (CHostState* state = StateOf(*Data_)) Plot(*state, *Data_, name, value);
  return value;
}
