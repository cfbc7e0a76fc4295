// The host interface's "no value".
#ifndef WMA_HOST_INVALID_VALUE_H_
#define WMA_HOST_INVALID_VALUE_H_

#include <limits>

// The largest finite double, 1.7976931348623157e308: what the host's Close
// answers for a bar or data source that does not exist, and what the
// plug-in's series answer where a value cannot be read.
inline constexpr double InvalidValue = std::numeric_limits<double>::max();

#endif  // WMA_HOST_INVALID_VALUE_H_
