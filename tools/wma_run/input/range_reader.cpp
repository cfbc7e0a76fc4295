#include "tools/wma_run/input/range_reader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tools/wma_run/base/test_seams.h"
#include "tools/wma_run/input/bar_room.h"
#include "tools/wma_run/input/csv_records.h"
#include "tools/wma_run/input/row_reader.h"

namespace {

// Where a range stands. Claimed by one thread (a worker or the calling
// one) before it is read, so that no two read it at once.
enum CState : int { Unclaimed, Claimed, WasRead, Failed, HandedBack };

struct CRange {
  std::uint64_t Begin = 0;
  std::uint64_t End = 0;
  std::atomic<int> State{Unclaimed};
  // Once read: from where, to where its last record ends, over how many
  // line ends, and what it holds.
  std::uint64_t From = 0;
  std::uint64_t To = 0;
  std::uint64_t Lines = 0;
  CBarPieces Bars;
  CDateTexts Dates;
};

// Bars each piece of a range's store holds: room for the range's rows at
// bytesPerBar bytes a row and a sixteenth more, so that most ranges take
// one piece and the room they leave unused stays small beside the bars
// (a pipe's ranges keep their pieces as they are, room and all).
std::size_t PieceBars(std::uint64_t rangeBytes, std::uint64_t bytesPerBar) {
  const std::uint64_t bars = rangeBytes / std::max<std::uint64_t>(bytesPerBar, 1);
  return static_cast<std::size_t>(std::min<std::uint64_t>(bars + bars / 16 + 16, std::uint64_t{1} << 20));
}

class CRangeReader {
 public:
  CRangeReader(const CByteSource& input, const CColumnMap& columns, const CRangePlan& plan)
      : Input_(input), Name_(input.Name()), Columns_(columns), Plan_(plan) {
    Spare_.reserve(plan.Threads);
  }

  ~CRangeReader() { StopWorkers(); }

  CRowsRead Read() {
    try {
      return ReadAll();
    } catch (...) {
      // A worker may wait on bytes that a stalled writer never sends: the
      // input stops its waits, so that the workers end and the error shows.
      Input_.GiveUp();
      StopWorkers();
      throw;
    }
  }

 private:
  CRowsRead ReadAll() {
    // The header's bytes are read.
    Input_.Release(Plan_.RowsAt);
    Start();
    std::uint64_t at = Plan_.RowsAt;
    std::uint64_t line = Plan_.FirstLine;
    std::size_t bars = 0;  // kept so far, joined or not
    for (std::size_t i = 0;; ++i) {
      CRange* next = nullptr;
      try {
        next = RangeAt(i);
      } catch (const std::bad_alloc&) {
        if (Plan_.End != 0) throw;
        StopWorkers();
        RestUnread_ = true;
      }
      if (next == nullptr) break;
      CRange& range = *next;
      int unclaimed = Unclaimed;
      const bool mine = range.State.compare_exchange_strong(unclaimed, Claimed);
      if (!mine) {
        std::unique_lock<std::mutex> lock(Mutex_);
        Finished_.wait(lock, [&range] { return range.State.load() != Claimed; });
      }
      // A guess that missed, a fault, a range handed back, a range past the
      // most bars: read again from where the range really starts, after the
      // bars before; a fault then throws as one pass does.
      if (mine || range.State.load() != WasRead || range.From != at ||
          bars + CountBars(range.Bars) > MaxBarsInAVector) {
        if (!ReadHere(range, at, line, bars)) break;
      }
      at = range.To;
      line += range.Lines;
      bars += Keep(range);
      // The rate of the rows so far sizes the pieces of the ranges read next.
      if (bars != 0) BytesPerBar_.store((at - Plan_.RowsAt) / bars, std::memory_order_relaxed);
      Checked(i, range);
      if (Plan_.Progress != nullptr) Plan_.Progress->Report("reading", bars, at, Plan_.End);
    }
    // Every range is read; the workers are on their way out.
    StopWorkers();
    CRowsRead rows;
    if (RestUnread_) {
      rows.RestUnread = true;
      rows.RestAt = at;
      rows.RestLine = line;
    } else if (Plan_.End == 0) {
      // An input that arrives as it is read ends where the ranges do; a
      // fault in reading it past them shows now, after those of the rows.
      char byte;
      Input_.ReadAt(at, &byte, 1);
    }
    if (Joining_) {
      rows.Bars.push_back(Bars_.Take());
    } else {
      rows.Bars = std::move(Pieces_);
    }
    rows.Dates = JoinDates();
    return rows;
  }

  void StopWorkers() {
    {
      const std::lock_guard<std::mutex> lock(Mutex_);
      Stop_ = true;
    }
    Finished_.notify_all();
    for (std::thread& thread : Threads_) thread.join();
    Threads_.clear();
    Spare_.clear();
  }

  // Reads range on the calling thread, after barsBefore bars. Out of
  // memory there, it stops the
  // workers, whose stacks and blocks are then given back, and tries once
  // more alone. Out of memory again on an input that cannot be read again
  // from its start (Plan_.End 0), it leaves the rows from from on unread
  // and returns false.
  bool ReadHere(CRange& range, std::uint64_t from, std::uint64_t firstLine, std::size_t barsBefore) {
    try {
      try {
        ReadFrom(range, from, firstLine, barsBefore);
      } catch (const std::bad_alloc&) {
        if (Threads_.empty()) throw;
        StopWorkers();
        ReadFrom(range, from, firstLine, barsBefore);
      }
    } catch (const std::bad_alloc&) {
      if (Plan_.End != 0) throw;
      StopWorkers();
      RestUnread_ = true;
      return false;
    }
    return true;
  }

  // Range i, made when first asked for; nullptr past the last. The last
  // ends where the input does, which an input that arrives as it is read
  // (Plan_.End 0) knows only once it has come. Throws what the input
  // throws.
  CRange* RangeAt(std::size_t i) {
    const std::uint64_t begin = Plan_.RowsAt + i * Plan_.RangeBytes;
    std::uint64_t end = begin + Plan_.RangeBytes;
    end = Plan_.End != 0 ? std::min(end, Plan_.End) : Input_.BytesUpTo(end);
    if (end <= begin) return nullptr;
    const std::lock_guard<std::mutex> lock(Mutex_);
    while (Ranges_.size() <= i) {
      CRange& range = Ranges_.emplace_back();
      range.Begin = Plan_.RowsAt + (Ranges_.size() - 1) * Plan_.RangeBytes;
      range.End = std::min(end, range.Begin + Plan_.RangeBytes);
    }
    return &Ranges_[i];
  }

  // Range i, the next in order, is read and kept: no read reaches below
  // its end's last byte again (the next range's guess starts there), and
  // the workers may read a range further on.
  void Checked(std::size_t i, const CRange& range) {
    Input_.Release(range.End - 1);
    {
      const std::lock_guard<std::mutex> lock(Mutex_);
      Kept_ = i + 1;
    }
    Finished_.notify_all();
  }

  // The number of ranges, when the input's size is known; else as many as
  // can be.
  std::uint64_t KnownRanges() const noexcept {
    if (Plan_.End == 0) return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t rows = Plan_.End - Plan_.RowsAt;
    return rows / Plan_.RangeBytes + (rows % Plan_.RangeBytes != 0 ? 1 : 0);
  }

  void Start() {
    // No more workers than ranges for them, where the ranges are known.
    const std::uint64_t count = std::min<std::uint64_t>(KnownRanges(), Plan_.Threads);
    for (unsigned worker = 0; worker + 1 < Plan_.Threads && worker + 1 < count; ++worker) {
      try {
        test_seams::BeforeThreadStart(worker);
        Threads_.emplace_back([this, worker] { Work(worker); });
      } catch (const std::system_error&) {
        break;
      } catch (const std::bad_alloc&) {
        break;
      }
    }
  }

  void Work(unsigned worker) {
    std::size_t read = 0;
    while (!Stop_) {
      const std::size_t i = Next_++;
      if (Plan_.RangesAhead != 0) {
        std::unique_lock<std::mutex> lock(Mutex_);
        Finished_.wait(lock, [this, i] { return Stop_ || i < Kept_ + Plan_.RangesAhead; });
        if (Stop_) return;
      }
      CRange* next = nullptr;
      try {
        next = RangeAt(i);
      } catch (...) {
        // Bytes that cannot be had: the calling thread meets the same.
        return;
      }
      if (next == nullptr) return;
      CRange& range = *next;
      int unclaimed = Unclaimed;
      if (!range.State.compare_exchange_strong(unclaimed, Claimed)) continue;
      int state = WasRead;
      try {
        test_seams::BeforeRangeRead(worker, read++);
        ReadFrom(range, i == 0 ? Plan_.RowsAt : Guess(range), 1, 0);
      } catch (const std::bad_alloc&) {
        state = HandedBack;
      } catch (...) {
        state = Failed;
      }
      {
        const std::lock_guard<std::mutex> lock(Mutex_);
        range.State = state;
      }
      Finished_.notify_all();
      if (state == HandedBack) return;
    }
  }

  // Where the first record of range starts if its first line end, from
  // the byte before the cut, ends a record; the range's end when no line
  // end is in it, since then no record starts there.
  std::uint64_t Guess(const CRange& range) const {
    std::vector<char> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(range.End - range.Begin + 1, 1 << 16)));
    for (std::uint64_t at = range.Begin - 1; at < range.End;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), range.End - at));
      const std::size_t got = Input_.ReadAt(at, bytes.data(), want);
      if (got == 0) break;
      const auto* lineEnd = static_cast<const char*>(std::memchr(bytes.data(), '\n', got));
      if (lineEnd != nullptr) return at + static_cast<std::uint64_t>(lineEnd - bytes.data()) + 1;
      at += got;
    }
    return range.End;
  }

  // Reads the records of range that start from from up to its end, the
  // first on line firstLine, into the range; barsBefore bars come before
  // them, as far as the reader knows.
  void ReadFrom(CRange& range, std::uint64_t from, std::uint64_t firstLine, std::size_t barsBefore) {
    CBarStore bars(PieceBars(range.End - range.Begin, BytesPerBar_.load(std::memory_order_relaxed)));
    {
      const std::lock_guard<std::mutex> lock(SpareMutex_);
      if (!Spare_.empty()) {
        bars.TakeRoom(std::move(Spare_.back()));
        Spare_.pop_back();
      }
    }
    CDateTexts dates;
    std::uint64_t to = from;
    std::uint64_t lines = 0;
    if (from < range.End) {
      COffsetSource source(Input_, from);
      // Blocks of 64 KiB at most: each thread holds one, and the bytes are
      // read once whatever the block.
      const std::uint64_t block = std::min<std::uint64_t>({Plan_.BlockSize, range.End - from + 4096, 1 << 16});
      CRecordReader records(source, static_cast<std::size_t>(block), Plan_.Separator, firstLine);
      CRowReader rows(Columns_, Name_, Plan_.PlainRowFastPath);
      rows.CountFrom(barsBefore);
      while (from + records.Position() < range.End && rows.ReadRecord(records, bars, dates)) {
      }
      to = from + records.Position();
      lines = records.NextLine() - firstLine;
    }
    range.From = from;
    range.To = to;
    range.Lines = lines;
    range.Bars = bars.TakePieces();
    range.Dates = std::move(dates);
  }

  // The ranges' dates in one block, each range's freed once taken: after
  // the workers, whose memory is then back, in room for them all.
  CDateTexts JoinDates() {
    std::size_t count = 0;
    std::size_t bytes = 0;
    // Only the ranges kept: those after, when the rest is left unread, may
    // hold what a wrong guess read.
    for (std::size_t i = 0; i < Kept_; ++i) {
      count += Ranges_[i].Dates.size();
      bytes += Ranges_[i].Dates.TextBytes();
    }
    CDateTexts dates;
    dates.Reserve(count, bytes);
    for (std::size_t i = 0; i < Kept_; ++i) {
      dates.Append(Ranges_[i].Dates);
      Ranges_[i].Dates = CDateTexts();
    }
    return dates;
  }

  // Frees piece, copied, or keeps its room for a range read later, so that
  // the ranges' bars take memory for the ranges in flight, not for every
  // range; room beyond a range's is not kept.
  void GiveBack(std::vector<CBar>& piece) {
    piece.clear();
    {
      const std::lock_guard<std::mutex> lock(SpareMutex_);
      if (Spare_.size() < Plan_.Threads && piece.capacity() <= PieceBars(Plan_.RangeBytes, BytesPerBar_.load(std::memory_order_relaxed)) &&
          Next_.load() < KnownRanges()) {
        Spare_.push_back(std::move(piece));
        return;
      }
    }
    std::vector<CBar>().swap(piece);
  }

  // Leaves the bars in pieces from now on, the bars so far the first, for
  // the caller to join once the workers have given back their memory.
  void StopJoining() {
    Joining_ = false;
    Pieces_ = Bars_.TakePieces();
  }

  // Takes the bars of range, the next in order, which ends at range.To,
  // and frees the range's own. Joined, the bars go into the one
  // vector while the workers read on, in room for the rest of the input at
  // the rate of the bars so far and a quarter more, or that rate alone when
  // the quarter cannot be had: room that proves short is made again (a
  // copy), and room that cannot be had leaves the bars to grow in pieces,
  // joined at the end. Returns the bars taken.
  std::size_t Keep(CRange& range) {
    const std::size_t count = CountBars(range.Bars);
    const std::size_t need = Bars_.size() + count;
    if (Joining_ && need > Bars_.Room()) {
      const std::uint64_t more = BarsAtTheRateSoFar(Plan_.End - range.To, range.To - Plan_.RowsAt, need);
      // Room for a quarter more cannot be had: room for the estimate alone,
      // before the bars grow in pieces.
      for (const std::uint64_t room : {need + more + more / 4, need + more}) {
        try {
          Bars_.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(room, MaxBarsInAVector)));
          break;
        } catch (const std::bad_alloc&) {
        } catch (const std::length_error&) {
        }
        if (room == need + more) StopJoining();
      }
    }
    for (std::vector<CBar>& piece : range.Bars) {
      if (Joining_) {
        Bars_.Append(piece);
        GiveBack(piece);
      } else if (!piece.empty()) {
        Pieces_.push_back(std::move(piece));
      }
    }
    range.Bars = CBarPieces();
    return count;
  }

  const CByteSource& Input_;
  const std::string Name_;
  const CColumnMap& Columns_;
  const CRangePlan Plan_;
  // Made as they are first asked for, under Mutex_; a range stays where it
  // is once made.
  std::deque<CRange> Ranges_;
  std::atomic<std::size_t> Next_{0};
  // Bytes a row takes, as the rows kept so far say; 32 until they do.
  std::atomic<std::uint64_t> BytesPerBar_{32};
  std::atomic<bool> Stop_{false};
  std::size_t Kept_ = 0;     // the ranges read and kept, in order, under Mutex_
  bool RestUnread_ = false;  // memory ran out: the rows from where the ranges end are left
  std::mutex Mutex_;
  std::condition_variable Finished_;
  std::vector<std::thread> Threads_;
  // The room of ranges' bars already copied, for ranges yet to be read.
  std::mutex SpareMutex_;
  std::vector<std::vector<CBar>> Spare_;
  // The bars of the ranges taken so far, in order: in one store when
  // joined, else in the ranges' pieces.
  bool Joining_ = Plan_.JoinBars;
  CBarStore Bars_;
  CBarPieces Pieces_;
};

}  // namespace

CRowsRead ReadRowsInRanges(const CByteSource& input, const CColumnMap& columns, const CRangePlan& plan) {
  if (plan.End != 0 && plan.End <= plan.RowsAt) return {};
  CRangeReader reader(input, columns, plan);
  return reader.Read();
}

std::uint64_t ChooseRangeBytes(std::uint64_t rows, unsigned threads) noexcept {
  constexpr std::uint64_t RangesPerThread = 4;
  constexpr std::uint64_t LeastRangeBytes = std::uint64_t{1} << 18;
  constexpr std::uint64_t MostRangeBytes = std::uint64_t{1} << 22;
  return std::clamp(rows / (std::max(threads, 1u) * RangesPerThread) + 1, LeastRangeBytes, MostRangeBytes);
}
