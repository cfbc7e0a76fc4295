#include "tools/wma_run/input/timestamps.h"

#include <limits>

namespace {

constexpr std::int64_t Most = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Least = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t SecondsPerDay = 86400;

// Days from 1970-01-01 to the proleptic Gregorian date year-month-day, by
// eras of 400 years, which repeat exactly (146097 days each).
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

struct CCivilDate {
  std::int64_t Year, Month, Day;
};

CCivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  const std::int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, dayOfYear - (153 * monthFromMarch + 2) / 5 + 1};
}

bool IsLeapYear(std::int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::int64_t DaysInMonth(std::int64_t year, std::int64_t month) {
  constexpr std::int64_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Reads a text from its start, one piece at a time; each piece read is
// taken off the front, a piece not there leaves the text as it was.
class CTimeText {
 public:
  explicit CTimeText(std::string_view text) : Text_(text) {}
  bool AtEnd() const { return Text_.empty(); }
  bool Next(char ch) const { return !Text_.empty() && Text_.front() == ch; }
  bool DigitNext() const { return !Text_.empty() && Text_.front() >= '0' && Text_.front() <= '9'; }

  bool Take(char ch) {
    if (!Next(ch)) return false;
    Text_.remove_prefix(1);
    return true;
  }
  // count decimal digits as a number into value.
  bool Digits(std::size_t count, std::int64_t& value) {
    if (Text_.size() < count) return false;
    std::int64_t number = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (Text_[i] < '0' || Text_[i] > '9') return false;
      number = number * 10 + (Text_[i] - '0');
    }
    value = number;
    Text_.remove_prefix(count);
    return true;
  }
  // One to nine digits, as nanoseconds of the second they are a fraction of.
  bool Fraction(std::int64_t& nanoseconds) {
    std::size_t count = 0;
    std::int64_t number = 0;
    while (count < Text_.size() && Text_[count] >= '0' && Text_[count] <= '9') {
      if (count == 9) return false;
      number = number * 10 + (Text_[count] - '0');
      ++count;
    }
    if (count == 0) return false;
    for (std::size_t i = count; i < 9; ++i) number *= 10;
    nanoseconds = number;
    Text_.remove_prefix(count);
    return true;
  }

 private:
  std::string_view Text_;
};

// hh:mm, hh:mm:ss or hhmmss with its fraction, as seconds and nanoseconds.
bool ReadTimeOfDay(CTimeText& text, std::int64_t& seconds, std::int64_t& nanoseconds) {
  std::int64_t hour = 0, minute = 0, second = 0;
  if (!text.Digits(2, hour)) return false;
  const bool colons = text.Take(':');
  if (!text.Digits(2, minute)) return false;
  // hh:mm alone is whole; hhmm alone is not among the forms.
  if (colons ? text.Take(':') : true) {
    if (!text.Digits(2, second)) return false;
    if (text.Take('.') && !text.Fraction(nanoseconds)) return false;
  }
  if (hour > 23 || minute > 59 || second > 59) return false;
  seconds = hour * 3600 + minute * 60 + second;
  return true;
}

// Z, ±hh:mm or ±hhmm as the seconds it puts the time ahead of UTC.
bool ReadOffset(CTimeText& text, std::int64_t& seconds) {
  if (text.Take('Z')) return true;
  const bool behind = text.Next('-');
  if (!text.Take('+') && !text.Take('-')) return false;
  std::int64_t hours = 0, minutes = 0;
  if (!text.Digits(2, hours)) return false;
  text.Take(':');
  if (!text.Digits(2, minutes) || hours > 23 || minutes > 59) return false;
  seconds = (behind ? -1 : 1) * (hours * 3600 + minutes * 60);
  return true;
}

void AppendDigits(std::string& out, std::int64_t value, int width) {
  char digits[20];
  for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  out.append(digits, static_cast<std::size_t>(width));
}

// A time as its whole seconds, floored, and the nanoseconds past them;
// computed without a product that the least times would overflow.
struct CSplitTime {
  std::int64_t Days;
  std::int64_t SecondOfDay;
  std::int64_t Nanoseconds;
};

CSplitTime SplitTime(std::int64_t time) {
  std::int64_t seconds = time / NanosecondsPerSecond;
  std::int64_t nanoseconds = time % NanosecondsPerSecond;
  if (nanoseconds < 0) {
    seconds -= 1;
    nanoseconds += NanosecondsPerSecond;
  }
  std::int64_t days = seconds / SecondsPerDay;
  std::int64_t ofDay = seconds % SecondsPerDay;
  if (ofDay < 0) {
    days -= 1;
    ofDay += SecondsPerDay;
  }
  return {days, ofDay, nanoseconds};
}

}  // namespace

std::optional<std::int64_t> ParseTimestamp(std::string_view spelled) {
  CTimeText text(spelled);
  std::int64_t year = 0, month = 0, day = 0;
  if (!text.Digits(4, year)) return std::nullopt;
  const bool dashed = text.Take('-');
  if (!text.Digits(2, month) || (dashed && !text.Take('-')) || !text.Digits(2, day)) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  std::int64_t seconds = DaysFromCivil(year, month, day) * SecondsPerDay;
  std::int64_t nanoseconds = 0;
  if (text.Take(' ') || text.Take('T')) {
    std::int64_t ofDay = 0;
    if (!ReadTimeOfDay(text, ofDay, nanoseconds)) return std::nullopt;
    seconds += ofDay;
  }
  if (!text.AtEnd()) {
    std::int64_t ahead = 0;
    if (!ReadOffset(text, ahead) || !text.AtEnd()) return std::nullopt;
    seconds -= ahead;
  }
  // Years of four digits keep seconds far inside an int64; its nanoseconds
  // are checked against the range without a product that leaves it.
  if (seconds >= 0) {
    const std::int64_t most = Most / NanosecondsPerSecond;
    if (seconds > most || (seconds == most && nanoseconds > Most % NanosecondsPerSecond)) return std::nullopt;
    return seconds * NanosecondsPerSecond + nanoseconds;
  }
  // Negative: as the next second less what the fraction falls short of it,
  // each step inside the range.
  if (seconds + 1 < Least / NanosecondsPerSecond) return std::nullopt;
  const std::int64_t next = (seconds + 1) * NanosecondsPerSecond;
  if (next < Least + (NanosecondsPerSecond - nanoseconds)) return std::nullopt;
  return next - (NanosecondsPerSecond - nanoseconds);
}

std::optional<std::int64_t> ParseDuration(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::size_t digits = 0;
  std::int64_t count = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    if (count > (Most - 9) / 10) return std::nullopt;
    count = count * 10 + (text[digits] - '0');
  }
  const std::string_view unit = text.substr(digits);
  std::int64_t scale = 0;
  if (unit == "ms") scale = 1000000;
  if (unit == "s") scale = NanosecondsPerSecond;
  if (unit == "m") scale = 60 * NanosecondsPerSecond;
  if (unit == "h") scale = 3600 * NanosecondsPerSecond;
  if (unit == "d") scale = SecondsPerDay * NanosecondsPerSecond;
  if (digits == 0 || scale == 0 || count < 1 || count > Most / scale) return std::nullopt;
  return count * scale;
}

std::string TimeText(std::int64_t time, int fractionDigits) {
  const CSplitTime split = SplitTime(time);
  const std::int64_t ofDay = split.SecondOfDay;
  const CCivilDate date = CivilFromDays(split.Days);
  std::string text;
  AppendDigits(text, date.Year, 4);
  text += '-';
  AppendDigits(text, date.Month, 2);
  text += '-';
  AppendDigits(text, date.Day, 2);
  text += ' ';
  AppendDigits(text, ofDay / 3600, 2);
  text += ':';
  AppendDigits(text, ofDay / 60 % 60, 2);
  text += ':';
  AppendDigits(text, ofDay % 60, 2);
  if (fractionDigits > 0) {
    text += '.';
    std::int64_t shown = split.Nanoseconds;
    for (int i = fractionDigits; i < 9; ++i) shown /= 10;
    AppendDigits(text, shown, fractionDigits);
  }
  return text;
}

int FractionDigitsFor(std::int64_t step) {
  if (step % NanosecondsPerSecond == 0) return 0;
  if (step % 1000000 == 0) return 3;
  return step % 1000 == 0 ? 6 : 9;
}

CDateTimeNumbers DateTimeNumbers(std::int64_t time) {
  const CSplitTime split = SplitTime(time);
  const std::int64_t ofDay = split.SecondOfDay;
  const CCivilDate date = CivilFromDays(split.Days);
  CDateTimeNumbers numbers;
  numbers.Date = static_cast<std::int32_t>(date.Year * 10000 + date.Month * 100 + date.Day);
  numbers.Time = static_cast<std::int32_t>(ofDay / 3600 * 10000 + ofDay / 60 % 60 * 100 + ofDay % 60);
  return numbers;
}
