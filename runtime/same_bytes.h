// Equality of two strings, a word at a time. The names this
// system compares (series and plot names) are a few bytes long: for them a
// couple of word compares in place beat a call to memcmp.
#ifndef WMA_RUNTIME_SAME_BYTES_H_
#define WMA_RUNTIME_SAME_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace same_bytes_detail {

template <class Word>
inline Word Load(const char* bytes) noexcept {
  Word word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Whether p and q hold the same readable bytes, 1 to 16 of them. Each
// string's terminating null is readable too, so a string of n bytes has
// n + 1, and the last of them is equal in both. The last word overlaps the
// one before it.
inline bool SameWords(const char* p, const char* q, std::size_t readable) noexcept {
  if (readable >= 8) {
    return Load<std::uint64_t>(p) == Load<std::uint64_t>(q) &&
           Load<std::uint64_t>(p + readable - 8) == Load<std::uint64_t>(q + readable - 8);
  }
  if (readable >= 4) {
    return Load<std::uint32_t>(p) == Load<std::uint32_t>(q) &&
           Load<std::uint32_t>(p + readable - 4) == Load<std::uint32_t>(q + readable - 4);
  }
  // The empty string, or one or two bytes and the null.
  return readable == 1 || Load<std::uint16_t>(p) == Load<std::uint16_t>(q);
}

}  // namespace same_bytes_detail

// Whether a and b hold the same bytes.
inline bool SameBytes(const std::string& a, const std::string& b) noexcept {
  using same_bytes_detail::Load;
  if (a.size() != b.size()) return false;
  const std::size_t readable = a.size() + 1;
  const char* p = a.c_str();
  const char* q = b.c_str();
  if (readable <= 16) return same_bytes_detail::SameWords(p, q, readable);
  // Whole words up to the last, which overlaps the word before it.
  for (std::size_t i = 0; i + 8 < readable; i += 8) {
    if (Load<std::uint64_t>(p + i) != Load<std::uint64_t>(q + i)) return false;
  }
  return Load<std::uint64_t>(p + readable - 8) == Load<std::uint64_t>(q + readable - 8);
}

#endif  // WMA_RUNTIME_SAME_BYTES_H_
