// The result table written whole, as CSV or as JSON lines (its rows as
// table_rows.h spells them, with the columns of bars built from trades when
// asked). The table is formatted into a block at a time and handed on as
// each block fills, so writing it costs one block of memory whatever its
// length.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_WRITER_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_WRITER_H_

#include <cstddef>

#include "sysfuncs/host_data.h"
#include "tools/wma_run/base/progress.h"
#include "tools/wma_run/input/date_texts.h"
#include "tools/wma_run/output/byte_sink.h"
#include "tools/wma_run/output/table_rows.h"

// The most threads a run reads and formats on unless told otherwise:
// beyond 8 Execute, the join of the bars and the one thread that writes
// are the limit, and each formatting thread's chunks cost memory
// (docs/performance.md).
inline constexpr unsigned MostDefaultThreads = 8;

// The threads a run reads the bars and formats the table on unless told
// otherwise: the processors the process may run on (UsableCpus, in
// system/processors.h), at most MostDefaultThreads; more would only take
// turns on them.
unsigned DefaultWriteThreads() noexcept;

struct CWriteOptions {
  // How many bytes the writer hands on at a time, at least.
  std::size_t BlockSize = 1 << 20;
  // Threads that format the table: 1 formats it on the calling thread as
  // it goes out; more format blocks of rows side by side while the calling
  // thread hands them on in order. The bytes are the same either way. A
  // thread that cannot allocate the room it formats in leaves its rows to
  // the others, down to the calling thread alone.
  unsigned Threads = 1;
  CProgress* Progress = nullptr;  // hears how far the writing has come, when not null
  // The bars' open, high and low before the close and their volume after
  // it, so that bars the run built can be seen.
  bool BarFields = false;
  CTableFormat Format = CTableFormat::Csv;
};

// Writes the table of host's bars to sink, with the date texts of dates.
// host and dates are only read, from every formatting thread. Returns true
// when a byte that is not UTF-8 was written as U+FFFD (JSON lines only),
// for the run to warn of once.
// REQUIRES: dates holds one text per bar of host.
// Throws what sink throws, and std::bad_alloc when the calling thread
// itself cannot allocate what it formats in.
bool WriteTable(const CDateTexts& dates, const CHostData& host, CByteSink& sink, const CWriteOptions& options = {});

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_TABLE_WRITER_H_
