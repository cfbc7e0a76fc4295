#include "tools/wma_run/input/bar_store.h"

#include <new>
#include <utility>

#include "tools/wma_run/system/files.h"

namespace {

// The room beyond twice the bars that Take gives back.
constexpr std::size_t FirstPieceBars = 1024;

}  // namespace

void CBarStore::Reserve(std::size_t count) {
  if (Pieces_.empty()) Pieces_.emplace_back();
  if (Pieces_.size() != 1) return;
  std::vector<CBar>& piece = Pieces_.front();
  // Less room: the bars move to a vector of their own size first, so that
  // the old room is given back before the new is asked for.
  if (count < piece.capacity()) std::vector<CBar>(piece.begin(), piece.end()).swap(piece);
  piece.reserve(count);
  PreferLargePages(piece.data(), count * sizeof(CBar));
}

void CBarStore::Append(const std::vector<CBar>& bars) {
  if (Pieces_.size() == 1 && Pieces_.front().capacity() - Pieces_.front().size() >= bars.size()) {
    Pieces_.front().insert(Pieces_.front().end(), bars.begin(), bars.end());
    Size_ += bars.size();
    return;
  }
  for (const CBar& bar : bars) Add(bar);
}

void CBarStore::TakeRoom(std::vector<CBar>&& piece) {
  if (piece.capacity() < FirstPieceBars_) return;
  piece.clear();
  Pieces_.clear();
  Pieces_.push_back(std::move(piece));
}

std::size_t CBarStore::Room() const noexcept { return Pieces_.size() == 1 ? Pieces_.front().capacity() : 0; }

void CBarStore::NewPiece() {
  const std::size_t bars = Pieces_.empty() ? FirstPieceBars_ : PieceBars_;
  Pieces_.emplace_back();
  Pieces_.back().reserve(bars);
}

std::vector<CBar> JoinBars(CBarPieces pieces) {
  if (pieces.size() == 1) return std::move(pieces.front());
  std::size_t count = 0;
  for (const std::vector<CBar>& piece : pieces) count += piece.size();
  std::vector<CBar> bars;
  bars.reserve(count);
  PreferLargePages(bars.data(), count * sizeof(CBar));
  for (std::vector<CBar>& piece : pieces) {
    bars.insert(bars.end(), piece.begin(), piece.end());
    std::vector<CBar>().swap(piece);
  }
  return bars;
}

std::vector<CBar> CBarStore::Take() {
  std::vector<CBar> bars = JoinBars(TakePieces());
  // A reservation that overshot by more than the bars themselves gives the
  // rest back, when there is room for the copy.
  if (bars.capacity() - bars.size() > bars.size() + FirstPieceBars) {
    try {
      std::vector<CBar>(bars.begin(), bars.end()).swap(bars);
    } catch (const std::bad_alloc&) {
    }
  }
  return bars;
}

CBarPieces CBarStore::TakePieces() {
  CBarPieces pieces = std::move(Pieces_);
  Pieces_.clear();
  Size_ = 0;
  return pieces;
}

std::size_t CountBars(const CBarPieces& pieces) noexcept {
  std::size_t count = 0;
  for (const std::vector<CBar>& piece : pieces) count += piece.size();
  return count;
}
