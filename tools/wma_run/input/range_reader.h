// Reading the rows of an input whose bytes stay where they are (a file), or
// are held in a window while they are read (a pipe, pipe_window.h), on
// several threads: the bytes after the header are cut into ranges, several
// for each thread, and each range is read into bars and dates of its own.
// A range is made when a thread first asks for it, so that the ranges of
// an input whose end is not known yet grow as its bytes arrive; each range
// checked frees the bytes before it.
//
// A record belongs to the range where it starts, and the range reads on
// past its end to finish it. A range does not know where its first record
// starts, so it guesses: right after its first line end (counting the byte
// before the cut, so that a cut at a record's start guesses that start).
// The calling thread checks the guesses in order: a guess holds only when
// it is where the range before really ended; any other is read again from
// there. A cut inside a quoted field that spans lines is the case a guess
// gets wrong, and no count of quotes could tell, since a quote inside an
// unquoted field is an ordinary byte. So the ranges give the records of one
// pass over the input, whatever the quotes; lines are counted from each
// range's true start and summed in order, and the earliest faulty row is
// read again on the calling thread, so that its error is the one a single
// pass throws, line and column included.
//
// Threads give way to memory: a thread that cannot start leaves its ranges
// to the others, and one whose range runs out of memory hands it back and
// stops; the calling thread reads every range no other thread took, so it
// alone reads the whole input when it must.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_RANGE_READER_H_
#define WMA_TOOLS_WMA_RUN_INPUT_RANGE_READER_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/wma_run/base/progress.h"
#include "tools/wma_run/input/bar_store.h"
#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/input/csv_columns.h"
#include "tools/wma_run/input/date_texts.h"

// How the rows after a header are read in ranges.
struct CRangePlan {
  std::uint64_t RowsAt = 0;  // where the first record after the header starts
  // The input's size; 0 for an input that arrives as it is read (a pipe
  // read ahead in blocks, pipe_window.h), whose end is known once it came.
  std::uint64_t End = 0;
  std::uint64_t FirstLine = 1;       // the line RowsAt is on
  std::uint64_t RangeBytes = 1;     // bytes of each range but the last, at least 1
  unsigned Threads = 2;             // threads that read, the calling one included
  std::size_t BlockSize = 1 << 20;  // bytes a range's reader takes at a time, at most
  // Ranges past the last one kept that the workers may read (0: all), so
  // that an input held in memory is held in a window.
  std::size_t RangesAhead = 0;
  char Separator = ',';
  bool PlainRowFastPath = true;
  // The bars in one vector (else in the ranges' pieces, for a run that
  // hands them to the host one at a time).
  bool JoinBars = true;
  CProgress* Progress = nullptr;  // hears, on the calling thread, how far the reading has come
};

// The bars and dates of the rows, in order.
struct CRowsRead {
  // The bars in order: one vector when joined, unless the room for it could
  // not be had while the threads read; else the ranges' pieces.
  CBarPieces Bars;
  CDateTexts Dates;
  // Memory ran out on an input that cannot be read again (End 0): the rows
  // above are those before RestAt, which starts on line RestLine; the rest
  // is left for one pass to read.
  bool RestUnread = false;
  std::uint64_t RestAt = 0;
  std::uint64_t RestLine = 0;
};

// Reads the rows of input from plan.RowsAt to plan.End on plan.Threads
// threads, as one pass of CRowReader (row_reader.h) over them would.
// REQUIRES: input.CanReadAt(); columns has a Close column; plan.JoinBars
// off when plan.End is 0.
// Throws what that pass throws, first fault first; std::bad_alloc when the
// calling thread runs out of memory, unless plan.End is 0 (RestUnread).
CRowsRead ReadRowsInRanges(const CByteSource& input, const CColumnMap& columns, const CRangePlan& plan);

// The bytes of each range for rows bytes on threads threads: several
// ranges a thread, so that a slow one holds up little, but none so small
// that its start costs more than it reads, nor so large that the bars of
// the ranges in flight weigh beside the input's.
std::uint64_t ChooseRangeBytes(std::uint64_t rows, unsigned threads) noexcept;

#endif  // WMA_TOOLS_WMA_RUN_INPUT_RANGE_READER_H_
