// The names a formula generates for its series and calls.
//
// The naming rule: each generated name is the name prefix the formula
// received (empty for a formula at the top, the one Execute runs), then
// "/s_", the formula's name, a comma and a number: "/s_WMA,2". Each name
// that one formula body generates has a number of its own, so that no two
// of its series share a list, and a formula it calls, handed such a name as
// its prefix, generates names that no other call's can equal. WMA's are
// "/s_WMA,1", the prefix of its WeightedAverage call, and "/s_WMA,2", its
// series of closes; SMA's (examples/sma/) one series is "/s_SMA,1". Plot
// names are fixed and carry no prefix.
//
// Built fresh on every call; nothing here keeps state. Inline helpers with
// internal linkage, so that the plug-in exports nothing more.
#ifndef WMA_RUNTIME_GENERATED_NAMES_H_
#define WMA_RUNTIME_GENERATED_NAMES_H_

#include <cstddef>
#include <string>

namespace {

// prefix followed by the first size characters of own, in one allocation.
// REQUIRES: own holds at least size characters. Left to the compiler to
// inline or not: the empty prefix, the common case, never reaches it.
std::string PrefixedName(const std::string& prefix, const char* own, std::size_t size) {
  std::string name;
  name.reserve(prefix.size() + size);
  name.append(prefix).append(own, size);
  return name;
}

// The prefix, then a generated name's own part, a string literal. With the
// empty prefix that Execute passes, the name is built in place, in the
// string's own buffer.
template <std::size_t Size>
inline std::string GeneratedName(const std::string& prefix, const char (&own)[Size]) {
  if (prefix.empty()) return std::string(own, Size - 1);
  return PrefixedName(prefix, own, Size - 1);
}

}  // namespace

#endif  // WMA_RUNTIME_GENERATED_NAMES_H_
