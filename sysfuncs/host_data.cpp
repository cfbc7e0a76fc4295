/*
 * Builds the data object that host calls work on and keeps the state behind it. The constructor
 * stores the bars in record 0 of source 0 and links Data_ to a heap-allocated CHostState, through
 * which the host functions find plots, recorded calls and counters. Inputs are the exception: they
 * go straight into Data_.Params.
 */
#include "sysfuncs/host_data.h"

#include <stdexcept>
#include <utility>

#include "sysfuncs/host_state.h"

CHostData::CHostData(std::vector<CBar> bars) : State_(std::make_unique<CHostState>()) {
  CDataSource source;
  source.Records.emplace_back();
  source.Records.front().Interval = 86400;
  source.Records.front().Bars = std::move(bars);
  State_->Sources.push_back(std::move(source));
  Data_.HostState = State_.get();
  Data_.DataSources = State_->Sources.data();
}

// Defined here, where CHostState is complete, because unique_ptr needs the full type to delete it.
CHostData::~CHostData() = default;

std::int32_t CHostData::BarCount() const noexcept { return static_cast<std::int32_t>(Bars().size()); }

const std::vector<CBar>& CHostData::Bars() const noexcept { return State_->Sources.front().Records.front().Bars; }

void CHostData::AppendBar(const CBar& bar) { State_->Sources.front().Records.front().Bars.push_back(bar); }

void CHostData::UpdateLastBar(const CBar& bar) {
  std::vector<CBar>& bars = State_->Sources.front().Records.front().Bars;
  if (bars.empty()) throw std::out_of_range("CHostData::UpdateLastBar: data source 0 has no bar to update");
  bars.back() = bar;
}

std::int32_t CHostData::AddDataSource(std::vector<CBar> bars) {
  CDataSource source;
  source.Records.emplace_back();
  source.Records.front().Bars = std::move(bars);
  State_->Sources.push_back(std::move(source));
  // push_back may have moved the sources to new storage, which would leave the old raw pointer
  // dangling, so it is taken again.
  Data_.DataSources = State_->Sources.data();
  return static_cast<std::int32_t>(State_->Sources.size() - 1);
}

void CHostData::SetInput(double value) {
  CInputRecord input;
  input.Value = value;
  const char name[] = "Length";
  // sizeof name is 7, so the terminating null is copied along with the six letters.
  for (std::size_t i = 0; i < sizeof name; ++i) input.Name[i] = name[i];
  Data_.Params.assign(1, input);
}

void CHostData::ClearInputs() { Data_.Params.clear(); }

const std::vector<CHostPlot>& CHostData::Plots() const noexcept { return State_->Plots; }

const CHostPlot* CHostData::FindPlot(const std::string& name) const noexcept {
  for (const CHostPlot& line : State_->Plots) {
    if (line.Name == name) return &line;
  }
  return nullptr;
}

void CHostData::RecordCalls(bool on) noexcept { State_->Recording = on; }

const std::vector<CHostCall>& CHostData::Calls() const noexcept { return State_->Calls; }

void CHostData::ClearCalls() noexcept { State_->Calls.clear(); }

std::int64_t CHostData::CallCount(CHostCallKind kind) const noexcept {
  return State_->CallCounts[static_cast<int>(kind)];
}

void CHostData::FailOnCall(CHostCallKind kind, std::int64_t nth) noexcept {
  const auto k = static_cast<int>(kind);
  // FailAt holds an absolute count: after 4 calls, nth 1 stores 5, and Observe throws when the
  // count reaches 5. Zero or a negative nth stores 0, meaning no failure.
  State_->FailAt[k] = nth > 0 ? State_->CallCounts[k] + nth : 0;
}

void CHostData::AtBarCheckout(std::function<void()> action) { State_->AtBarCheckout = std::move(action); }

std::vector<CBar> BarsFromCloses(const std::vector<double>& closes) {
  std::vector<CBar> bars;
  bars.reserve(closes.size());
  // Days counted in a simple 28-day month keep the dates valid and rising.
  std::int32_t day = 0;
  for (double close : closes) {
    CBar bar;
    // Day 30 gives month 2, day 3, so 20000203; day 336 starts the next year at 20010101.
    bar.Date = (2000 + day / 336) * 10000 + (1 + day / 28 % 12) * 100 + (1 + day % 28);
    bar.Open = bar.High = bar.Low = bar.Close = close;
    bars.push_back(bar);
    ++day;
  }
  return bars;
}
