// The bars read so far, growing without copying them while the input goes
// on: in one vector reserved for the bars an input of known size holds, or,
// when the size is not known (a pipe), in pieces that Take joins at the
// end, each piece freed as soon as it is copied. So the memory held stays
// near the bars' own, where a doubling vector would hold twice as much at
// its last growth. (An estimate that falls short costs what doubling
// costs, once.) A live run takes the pieces as they are (TakePieces) and
// frees each once the host holds its bars. Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_BAR_STORE_H_
#define WMA_TOOLS_WMA_RUN_INPUT_BAR_STORE_H_

#include <cstddef>
#include <vector>

#include "host/qv_base_data.h"

// Bars in order, in pieces of a bounded size.
using CBarPieces = std::vector<std::vector<CBar>>;

// How many bars pieces hold.
std::size_t CountBars(const CBarPieces& pieces) noexcept;

// The bars of pieces in one vector, each piece freed once it is copied (a
// single piece is moved, not copied).
std::vector<CBar> JoinBars(CBarPieces pieces);

class CBarStore {
 public:
  // Pieces of 1024 bars first, then of 2^20, so that a short input costs
  // little and a long one stays in few pieces.
  CBarStore() = default;
  // Pieces of pieceBars bars each, for a reader that knows about how many
  // bars it reads. REQUIRES: pieceBars >= 1.
  explicit CBarStore(std::size_t pieceBars) : FirstPieceBars_(pieceBars), PieceBars_(pieceBars) {}

  std::size_t size() const noexcept { return Size_; }

  // Takes piece, emptied, as the room of its first piece, when it has at
  // least the room the store's first piece would: memory that another
  // store had, given again; a smaller piece is left to its owner. REQUIRES:
  // the store is empty.
  void TakeRoom(std::vector<CBar>&& piece);

  // Makes the room of the one vector count bars in all: more room is made,
  // room beyond count given back, the bars moved. Does nothing once the
  // bars have taken a second piece. REQUIRES: count >= size(). Throws
  // std::bad_alloc or std::length_error when the room cannot be had; the
  // bars stay, in room for them at least, and grow in pieces.
  void Reserve(std::size_t count);
  // The bars the store has room for before it takes a second piece; 0 once
  // it has.
  std::size_t Room() const noexcept;

  void Add(const CBar& bar) {
    if (Pieces_.empty() || Pieces_.back().size() == Pieces_.back().capacity()) NewPiece();
    Pieces_.back().push_back(bar);
    ++Size_;
  }

  // Adds every bar of bars, in order: at once into the room of the one
  // vector when they fit there, else one by one.
  void Append(const std::vector<CBar>& bars);

  // All the bars in one vector, leaving the store empty; room reserved
  // beyond twice the bars is given back.
  std::vector<CBar> Take();
  // All the bars, in order, in the pieces they were read into, leaving the
  // store empty.
  CBarPieces TakePieces();

 private:
  void NewPiece();

  std::size_t FirstPieceBars_ = std::size_t{1} << 10;
  std::size_t PieceBars_ = std::size_t{1} << 20;
  std::vector<std::vector<CBar>> Pieces_;
  std::size_t Size_ = 0;
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_BAR_STORE_H_
