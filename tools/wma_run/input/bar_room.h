// The room a reader gives the bars and dates of an input of known size
// before it has read them, estimated from the rows read so far so that the
// bars grow without copies. An estimate only: when the room cannot be had,
// or proves short, the bars and dates grow in pieces, which is always
// correct. The estimator owns nothing; the store and the dates it sizes
// belong to the reader. Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_BAR_ROOM_H_
#define WMA_TOOLS_WMA_RUN_INPUT_BAR_ROOM_H_

#include <cstddef>
#include <cstdint>

#include "tools/wma_run/input/bar_store.h"
#include "tools/wma_run/input/date_texts.h"

// The bars that rest more bytes hold at the rate of bars in the first read
// bytes, worked out without overflow; 0 when nothing has been read.
inline std::uint64_t BarsAtTheRateSoFar(std::uint64_t rest, std::uint64_t read, std::uint64_t bars) noexcept {
  return read == 0 ? 0 : rest / read * bars + rest % read * bars / read;
}

class CBarRoom {
 public:
  // For an input of inputSize bytes (0: not known, and no room is made),
  // whose first row starts at byte firstRowAt and has columns fields.
  // joinBars: the bars end in one vector (else they stay in pieces, and
  // only the dates get room).
  CBarRoom(std::uint64_t inputSize, std::uint64_t firstRowAt, std::size_t columns, bool joinBars) noexcept
      : Size_(inputSize), FirstRowAt_(firstRowAt), Columns_(columns), JoinBars_(joinBars) {}

  // Whether the room is due to be estimated when bars have been read.
  bool Due(std::size_t bars) const noexcept { return bars == Next_; }

  // Gives bars and dates room for the rest of the input, whose first at
  // bytes have been read; never throws for room it cannot have. Due next
  // when the bars have doubled.
  void Make(std::uint64_t at, CBarStore& bars, CDateTexts& dates);

 private:
  std::uint64_t Size_;
  std::uint64_t FirstRowAt_;
  std::size_t Columns_;
  bool JoinBars_;
  bool Made_ = false;
  // Bars counted before the rest are first estimated from the bytes they
  // took.
  static constexpr std::size_t FirstEstimate = 1024;

  std::size_t Next_ = FirstEstimate;  // the bars read when the room is next estimated
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_BAR_ROOM_H_
