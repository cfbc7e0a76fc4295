// The host side of the stand-in host library: builds a data object from
// price bars, sets the formula's input, adds bars, and reads back what the
// plug-in plotted. A test-double section (at the end of CHostData) records
// the host calls the plug-in makes and makes chosen ones fail.
//
// CHostData owns its CQvBaseData and everything the data object points to.
// It is what a charting host keeps per chart: the tests, the runner and the
// benchmarks all drive the plug-in through it. Not thread-safe: one thread
// at a time uses a CHostData and the data object it owns.
//
// What it hands out lives as long as the CHostData, with these limits:
// Data() is the data object itself and never moves; a CHostPlot (from
// Plots() or FindPlot) stays where it is until a plot under a new name adds
// a line, which may move every line, and its Values and Plotted until a
// plot on a bar past the line's end grows them; a CHostCall in Calls()
// stays until the next recorded call, which may move them all, or
// ClearCalls().
#ifndef WMA_SYSFUNCS_HOST_DATA_H_
#define WMA_SYSFUNCS_HOST_DATA_H_

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "host/qv_base_data.h"
#include "host/sys_funcs_export.h"

// Test double: the host calls, as the recording and failure probes of
// CHostData name them.
enum class CHostCallKind : int { Construct, Close, PlotNumeric, BarCheckout, Destruct };
inline constexpr int HostCallKindCount = 5;

// Test double: one host call as the host saw it, recorded while
// RecordCalls is on.
struct CHostCall {
  CHostCallKind Kind = CHostCallKind::Close;
  const CQvBaseData* Data = nullptr;  // the data object the call reached
  std::int32_t CurBar = 0;
  std::int32_t DataIndex = 0;
  std::int32_t MaxLookBack = 0;
  std::int32_t LookBackExceeded = 0;
  // PlotNumeric only: its arguments.
  std::string PlotName;
  double Value = 0.0;
  double Second = 0.0;
  long A = 0;
  long B = 0;
};

// One plotted line: a value per bar of data source 0, with a flag telling
// whether anything was plotted on that bar. A line holds the bars that
// source 0 had when it last grew: Values at least as many as Plotted.
struct CHostPlot {
  // What Values holds on a bar with nothing plotted.
  static constexpr double NotPlotted = std::numeric_limits<double>::quiet_NaN();

  std::string Name;
  std::vector<double> Values;
  std::vector<unsigned char> Plotted;

  bool Has(std::int32_t bar) const {
    return bar >= 0 && static_cast<std::size_t>(bar) < Plotted.size() && Plotted[static_cast<std::size_t>(bar)] != 0;
  }
};

struct CHostState;  // the host's bookkeeping, private to SysFuncs

class SYSFUNCS_API CHostData {
 public:
  // A data object with one data source holding bars, no inputs, CurBar 0
  // and an empty series store.
  explicit CHostData(std::vector<CBar> bars = {});
  ~CHostData();
  CHostData(const CHostData&) = delete;
  CHostData& operator=(const CHostData&) = delete;

  CQvBaseData* Data() noexcept { return &Data_; }
  const CQvBaseData& Data() const noexcept { return Data_; }

  // Bars of data source 0.
  std::int32_t BarCount() const noexcept;
  const std::vector<CBar>& Bars() const noexcept;
  // Adds a bar at the end of data source 0; CurBar is left alone.
  void AppendBar(const CBar& bar);
  // Replaces the last bar of data source 0 with bar, in place: the bar that
  // is still forming, whose close (and high, low, volume) a new trade has
  // changed. The bar count and CurBar are left alone, so the next Execute
  // runs that bar again. Throws std::out_of_range when there is no bar.
  void UpdateLastBar(const CBar& bar);
  // Adds a data source and returns its number.
  std::int32_t AddDataSource(std::vector<CBar> bars);

  // Makes value the formula's only input (Length).
  void SetInput(double value);
  void ClearInputs();

  // Plotted lines, in the order their names were first plotted.
  const std::vector<CHostPlot>& Plots() const noexcept;
  // The line plotted under name, or null. Valid until a plot under a new
  // name (see above).
  const CHostPlot* FindPlot(const std::string& name) const noexcept;

  // Test double: recording and failure injection. No charting host has
  // these; they let the tests see every host call the plug-in makes, and
  // make a chosen call fail or change the data between two bars. They ship
  // in the development package's SysFuncs because the tests, the runner
  // and the benchmarks link that one library; wma-run never calls them.

  // While on, every host call is appended to Calls().
  void RecordCalls(bool on) noexcept;
  const std::vector<CHostCall>& Calls() const noexcept;
  void ClearCalls() noexcept;
  // Calls of kind made so far, recorded or not.
  std::int64_t CallCount(CHostCallKind kind) const noexcept;
  // Makes the nth call of kind from now on (1 is the next) throw
  // std::runtime_error; 0 turns the failure off.
  void FailOnCall(CHostCallKind kind, std::int64_t nth) noexcept;
  // Runs action at every BarCheckout from now on, once the call is counted
  // and recorded: what a host that changes its data between two bars of one
  // Execute call (its inputs, say) does. An empty action turns it off.
  void AtBarCheckout(std::function<void()> action);

 private:
  std::unique_ptr<CHostState> State_;
  CQvBaseData Data_;
};

// Daily bars with the given closes (open, high and low equal to the close),
// dated one day apart from 2000-01-01 onwards; for tests and benchmarks.
SYSFUNCS_API std::vector<CBar> BarsFromCloses(const std::vector<double>& closes);

#endif  // WMA_SYSFUNCS_HOST_DATA_H_
