// The table as a stream, for a run that follows a feed: a line each time
// a call of Execute fixes a bar's values, with a last column "state",
// "forming" while the bar may still change and "closed" once it is final.
// The header goes out with the first line, and its lines are the table's
// from then on: a line first plotted later is left out, and named once
// (LinesLeftOut). Each Flush puts what was written where a reader sees it.
//
// Belongs to the run's thread; the output, the dates and the host must
// outlive it.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_STREAM_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_STREAM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sysfuncs/host_data.h"
#include "tools/wma_run/input/date_texts.h"
#include "tools/wma_run/output/output_file.h"
#include "tools/wma_run/output/table_rows.h"

inline constexpr char FormingState[] = "forming";
inline constexpr char ClosedState[] = "closed";

class CTableStream {
 public:
  CTableStream(COutputFile& out, CTableFormat format, bool barFields) : Out_(out), Format_(format), BarFields_(barFields) {}

  // Adds bar's line, in state, after the header when it is the first.
  // REQUIRES: dates holds a text per bar of host, the same dates and host
  // at every call; bar < host.BarCount().
  void Line(const CDateTexts& dates, const CHostData& host, std::size_t bar, const char* state);
  // Writes out the lines added and flushes them. Throws COutputError.
  void Flush();
  // The names of the lines host plotted after the header went out that
  // no call has returned yet: each is named once.
  std::vector<std::string> LinesLeftOut(const CHostData& host);
  bool ReplacedBytes() const { return Rows_ && Rows_->ReplacedBytes(); }

 private:
  COutputFile& Out_;
  const CTableFormat Format_;
  const bool BarFields_;
  std::unique_ptr<CTableRows> Rows_;  // made with the first line
  std::size_t Named_ = 0;             // lines of the host named or in the table
  std::string Text_;                  // lines not yet written
};

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_STREAM_H_
