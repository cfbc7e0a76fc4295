// Times of trades, exactly: a timestamp's text read into whole nanoseconds
// since 1970-01-01 00:00 UTC (negative before), a bar interval's text read
// into nanoseconds, and the texts and host numbers that date a bar. An
// int64 of nanoseconds holds every time from 1677-09-21 to 2262-04-11;
// none is ever a double, so that equal times compare equal and a bar's
// boundary is where the arithmetic says. Pure functions; any thread.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_TIMESTAMPS_H_
#define WMA_TOOLS_WMA_RUN_INPUT_TIMESTAMPS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::int64_t NanosecondsPerSecond = 1000000000;

// The time text spells, in nanoseconds since the epoch: yyyy-mm-dd or
// yyyymmdd; then, optionally, after one space or 'T', hh:mm, hh:mm:ss or
// hhmmss, the seconds with a point and one to nine fraction digits; then,
// optionally, 'Z', +hh:mm, -hh:mm, +hhmm or -hhmm, which is subtracted to
// give UTC (none is UTC). Months, days, hours (0-23), minutes and seconds
// (0-59) must exist; an offset is below 24 hours. None for any other text,
// and for a time an int64 of nanoseconds does not hold (before
// 1677-09-21 00:12:43.145224192, after 2262-04-11 23:47:16.854775807).
std::optional<std::int64_t> ParseTimestamp(std::string_view text);

// The nanoseconds a bar interval spells: a whole number from 1 (one leading
// '+' allowed, as every number of the command line) directly followed by
// ms, s, m (minutes), h or d. None for any other text, and for an interval
// past the int64 nanoseconds' range.
std::optional<std::int64_t> ParseDuration(std::string_view text);

// time in UTC as "yyyy-mm-dd hh:mm:ss", then, with fraction digits of 3, 6
// or 9, a point and that many digits of the second's fraction (cut, not
// rounded). REQUIRES: fractionDigits is 0, 3, 6 or 9.
std::string TimeText(std::int64_t time, int fractionDigits);

// The fraction digits that show a multiple of step nanoseconds exactly: 0
// for whole seconds, 3 for whole milliseconds, 6 for whole microseconds,
// else 9. For a bar interval, the digits of its bars' dates; for a time,
// the digits that show it.
int FractionDigitsFor(std::int64_t step);

// time's UTC date as yyyymmdd and time of day as hhmmss, as the host's bars
// carry them.
struct CDateTimeNumbers {
  std::int32_t Date = 0;
  std::int32_t Time = 0;
};
CDateTimeNumbers DateTimeNumbers(std::int64_t time);

#endif  // WMA_TOOLS_WMA_RUN_INPUT_TIMESTAMPS_H_
