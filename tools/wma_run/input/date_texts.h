// The date text of every bar, as the price file spells it, kept in one
// block of characters rather than a string per bar: a table of millions of
// bars holds its dates in about as many bytes as the file spends on them.
//
// A value type that owns its characters. Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_DATE_TEXTS_H_
#define WMA_TOOLS_WMA_RUN_INPUT_DATE_TEXTS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CDateTexts {
 public:
  std::size_t size() const noexcept { return Count_; }
  bool empty() const noexcept { return Count_ == 0; }

  // The text of bar; valid until the next Append. REQUIRES: bar < size().
  std::string_view operator[](std::size_t bar) const noexcept {
    if (Ends_.empty()) return std::string_view(Text_.data() + bar * Width_, Width_);
    const std::uint64_t begin = bar == 0 ? 0 : Ends_[bar - 1];
    return std::string_view(Text_.data() + begin, static_cast<std::size_t>(Ends_[bar] - begin));
  }

  // The characters of every text so far.
  std::size_t TextBytes() const noexcept { return Text_.size(); }

  void Append(std::string_view text);
  // Takes the last text away: a forming bar's date is its last row's, so
  // each update puts its own in place of the one before. REQUIRES: !empty().
  void RemoveLast() noexcept;
  // Appends every text of more, in order.
  void Append(const CDateTexts& more);
  // Makes room for count more texts of bytes characters in all. Throws
  // std::bad_alloc or std::length_error when that room cannot be had; the
  // texts are as they were.
  void Reserve(std::size_t count, std::size_t bytes);

 private:
  std::string Text_;
  // Texts of one width, the common case, need no ends: Ends_ stays empty
  // until a text of another width arrives.
  std::size_t Width_ = 0;
  std::vector<std::uint64_t> Ends_;  // where each text ends in Text_
  std::size_t Count_ = 0;
  std::size_t Expected_ = 0;  // the texts Reserve made room for, in all
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_DATE_TEXTS_H_
