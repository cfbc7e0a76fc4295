#include "tools/wma_run/input/date_texts.h"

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
    Ends_.reserve(Text_.capacity() / (Width_ == 0 ? 1 : Width_) + 1);
    for (std::size_t bar = 1; bar <= Count_; ++bar) Ends_.push_back(static_cast<std::uint64_t>(bar * Width_));
  }
  Text_.append(text.data(), text.size());
  Ends_.push_back(Text_.size());
  ++Count_;
}

void CDateTexts::Reserve(std::size_t count, std::size_t width) {
  Text_.reserve(Text_.size() + count * width);
  if (!Ends_.empty()) Ends_.reserve(Ends_.size() + count);
}
