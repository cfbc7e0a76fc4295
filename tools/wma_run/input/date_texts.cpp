#include "tools/wma_run/input/date_texts.h"

#include <algorithm>
#include <new>
#include <stdexcept>

void CDateTexts::Append(std::string_view text) {
  // Fast path for the common case: a text as wide as all before.
  if (Ends_.empty() && (text.size() == Width_ || Count_ == 0)) {
    Width_ = text.size();
    Text_.append(text.data(), text.size());
    ++Count_;
    return;
  }
  if (Ends_.empty()) {
    // The first text of another width: from now on each text has its end.
    // Room for the ends of the texts expected, as a hint: without it the
    // ends grow as they come.
    try {
      Ends_.reserve(std::max(Expected_, Count_ + 1));
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    for (std::size_t bar = 1; bar <= Count_; ++bar) Ends_.push_back(static_cast<std::uint64_t>(bar * Width_));
  }
  Text_.append(text.data(), text.size());
  Ends_.push_back(Text_.size());
  ++Count_;
}

void CDateTexts::RemoveLast() noexcept {
  if (Ends_.empty()) {
    Text_.resize(Text_.size() - Width_);
  } else {
    Ends_.pop_back();
    Text_.resize(Ends_.empty() ? 0 : static_cast<std::size_t>(Ends_.back()));
  }
  --Count_;
}

void CDateTexts::Append(const CDateTexts& more) {
  // Fast path for texts of one width on both sides: their characters at once.
  if (Ends_.empty() && more.Ends_.empty() && (Count_ == 0 || more.Count_ == 0 || Width_ == more.Width_)) {
    if (more.Count_ == 0) return;
    Width_ = more.Width_;
    Text_.append(more.Text_);
    Count_ += more.Count_;
    return;
  }
  for (std::size_t bar = 0; bar < more.Count_; ++bar) Append(more[bar]);
}

void CDateTexts::Reserve(std::size_t count, std::size_t bytes) {
  Expected_ = std::max(Expected_, Count_ + count);
  Text_.reserve(Text_.size() + bytes);
  if (!Ends_.empty()) Ends_.reserve(Ends_.size() + count);
}
