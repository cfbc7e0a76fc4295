#include "tools/wma_run/input/bar_room.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

// The room for the bars the rest of the input holds at the rate of the
// rows so far, and a quarter more, so that rows that grow longer cost no
// copy; the dates' room at their mean length so far. Never more than the
// rest of the input could hold (a bar takes a byte for each field at
// least, and a date no more bytes than the input has left). Made once,
// then estimated again each time the bars have doubled: room more than
// twice the new estimate is given back, so that short first rows cannot
// hold memory that later ones need.
void CBarRoom::Make(std::uint64_t at, CBarStore& bars, CDateTexts& dates) {
  Next_ *= 2;
  const std::uint64_t read = at - FirstRowAt_;
  const std::uint64_t count = bars.size();
  if (Size_ <= at || read == 0) return;
  const std::uint64_t rest = Size_ - at;
  const std::uint64_t estimate = BarsAtTheRateSoFar(rest, read, count);
  const std::uint64_t more = std::min({estimate + estimate / 4, rest / (Columns_ + 1) + 1,
                                       static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) - count});
  const bool first = !Made_;
  Made_ = true;
  // Bars handed over in pieces need no room of one vector.
  if (JoinBars_ && (first || bars.Room() > 2 * (count + more) + FirstEstimate)) {
    try {
      bars.Reserve(static_cast<std::size_t>(count + more));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
  }
  if (!first) return;
  const std::uint64_t dateBytes = std::min(rest, dates.TextBytes() * (more + more / 4) / count);
  try {
    dates.Reserve(static_cast<std::size_t>(more), static_cast<std::size_t>(dateBytes));
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}
