#include "tools/wma_run/command/follow_run.h"

#include <utility>
#include <vector>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/command/run.h"
#include "tools/wma_run/follow/feed_rows.h"
#include "tools/wma_run/input/csv_columns.h"

namespace {

// Bytes each read of the feed asks for: a read takes what has come, so
// this bounds only a history's reads.
constexpr std::size_t FeedBlockBytes = std::size_t{1} << 16;

class CFollower {
 public:
  CFollower(ExecuteFunction execute, CFollowedInput& input, CTableStream& table, const CFollowOptions& options,
            void (*report)(const std::string&))
      : Execute_(execute),
        Input_(input),
        Table_(table),
        Length_(options.Length),
        HistoryAnswered_(options.HistoryAnswered),
        Report_(report),
        Rows_(input, FeedBlockBytes, DefaultSeparator, options.BarInterval) {}

  CFollowRun Follow() {
    Rows_.ReadHeader();
    CFeedRow row;
    std::string refusal;
    for (;;) {
      // Never waits for more with the history's answer unwritten.
      if (!Run_.Host && Rows_.Position() >= Input_.HistoryBytes()) RunHistory();
      CFeedRows::CNext next = CFeedRows::CNext::End;
      try {
        next = Rows_.Next(row, refusal);
      } catch (const CInputError& error) {
        // A record cut by the stop (a quote left open) is a partial line.
        if (!Input_.Stopped()) throw;
        LeaveOut(error.what(), Run_.LeftOut.Bad);
        break;
      }
      if (next == CFeedRows::CNext::End) break;
      if (Input_.Stopped() && !Input_.EndsAtLineEnd() && Rows_.Position() == Input_.BytesGiven()) {
        LeaveOut(PlaceInInput(Rows_.Name(), Rows_.NextLine() - 1, 1) + "the line has no line end: the run ended first",
                 Run_.LeftOut.Bad);
        break;
      }
      if (next == CFeedRows::CNext::Bad) {
        LeaveOut(refusal, Run_.LeftOut.Bad);
        continue;
      }
      if (next == CFeedRows::CNext::Late) {
        LeaveOut(refusal, Run_.LeftOut.Late);
        continue;
      }
      Fold(row);
    }
    if (!Run_.Host) RunHistory();
    if (Run_.Host->BarCount() == 0) throw NoBars(Rows_.Columns(), Rows_.Name());
    Table_.Line(Run_.Dates, *Run_.Host, Last(), ClosedState);
    Table_.Flush();
    return std::move(Run_);
  }

 private:
  void Fold(const CFeedRow& row) {
    if (row.Time && LastTime_ && *row.Time < *LastTime_) {
      LeaveOut(Rows_.OutOfOrder(*row.Time, *LastTime_).what(), Run_.LeftOut.OutOfOrder);
      return;
    }
    const bool update = row.Time && LastTime_ && *row.Time == *LastTime_;
    LastTime_ = row.Time;
    if (!Run_.Host && Rows_.Position() > Input_.HistoryBytes()) RunHistory();
    if (update) Run_.Dates.RemoveLast();
    Run_.Dates.Append(row.Date);
    if (!Run_.Host) {
      if (update) {
        History_.back() = row.Bar;
      } else {
        History_.push_back(row.Bar);
      }
      return;
    }
    CHostData& host = *Run_.Host;
    if (update) {
      host.UpdateLastBar(row.Bar);
    } else {
      host.AppendBar(row.Bar);
    }
    CallExecute();
    if (!update && Last() > 0) Table_.Line(Run_.Dates, host, Last() - 1, ClosedState);
    Table_.Line(Run_.Dates, host, Last(), FormingState);
    Answer();
  }

  // The history's bars in the host, and one call over them.
  void RunHistory() {
    Run_.Host = std::make_unique<CHostData>(std::move(History_));
    if (Length_) Run_.Host->SetInput(*Length_);
    const bool bars = Run_.Host->BarCount() != 0;
    if (bars) {
      CallExecute();
      for (std::size_t bar = 0; bar < Last(); ++bar) Table_.Line(Run_.Dates, *Run_.Host, bar, ClosedState);
      Table_.Line(Run_.Dates, *Run_.Host, Last(), FormingState);
    }
    // Before the lines go out, so that a signal sent once a reader has them
    // ends the feed as its end does.
    if (HistoryAnswered_ != nullptr) HistoryAnswered_();
    if (bars) Answer();
  }

  void CallExecute() {
    CallPlugin(Execute_, *Run_.Host);
    ++Run_.ExecuteCalls;
  }

  // The call's lines out, and the lines it plotted that the table left out named.
  void Answer() {
    Table_.Flush();
    for (const std::string& name : Table_.LinesLeftOut(*Run_.Host)) {
      Report_("the line \"" + name +
              "\" was first plotted after the table's header was written: it is left out of the table");
    }
  }

  void LeaveOut(const std::string& why, std::uint64_t& count) {
    ++count;
    Report_(why + ": left out");
  }

  std::size_t Last() const { return static_cast<std::size_t>(Run_.Host->BarCount()) - 1; }

  const ExecuteFunction Execute_;
  CFollowedInput& Input_;
  CTableStream& Table_;
  const std::optional<double> Length_;
  void (*const HistoryAnswered_)();
  void (*const Report_)(const std::string&);
  CFeedRows Rows_;
  CFollowRun Run_;
  std::vector<CBar> History_;  // the history's bars until its call
  std::optional<std::int64_t> LastTime_;
};

}  // namespace

CFollowRun FollowPlugin(ExecuteFunction execute, CFollowedInput& input, CTableStream& table,
                        const CFollowOptions& options, void (*report)(const std::string& message)) {
  return CFollower(execute, input, table, options, report).Follow();
}

std::string LeftOutSummary(const CRowsLeftOut& leftOut) {
  if (leftOut.Total() == 0) return std::string();
  return ", rows left out " + std::to_string(leftOut.Total()) + " (bad " + std::to_string(leftOut.Bad) +
         ", out of order " + std::to_string(leftOut.OutOfOrder) + ", late " + std::to_string(leftOut.Late) + ")";
}
