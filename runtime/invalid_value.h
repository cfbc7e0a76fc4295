// The value answered where a value cannot be read.
#ifndef WMA_RUNTIME_INVALID_VALUE_H_
#define WMA_RUNTIME_INVALID_VALUE_H_

#include <limits>

// The largest finite double, 1.7976931348623157e308.
inline constexpr double InvalidValue = std::numeric_limits<double>::max();

#endif  // WMA_RUNTIME_INVALID_VALUE_H_
