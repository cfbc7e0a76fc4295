// The runner's table as its rules have it, built without the runner: for
// the tests that compare what it writes with what it should. A header of
// bar, date, close and the plotted lines' names, then one row a bar: its
// number, its date text, its close and a cell per line, empty where nothing
// was plotted. Numbers in the shortest text that reads back to the same
// double (std::to_chars), any not-a-number as "nan"; a text holding a
// comma, a quote, CR or LF quoted, its quotes doubled.
#ifndef WMA_TESTS_SUPPORT_EXPECTED_TABLE_H_
#define WMA_TESTS_SUPPORT_EXPECTED_TABLE_H_

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sysfuncs/host_data.h"

namespace expected {

inline std::string Number(double value) {
  if (std::isnan(value)) return "nan";
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

inline std::string Text(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return quoted + "\"";
}

// The header row, its line end included.
inline std::string Header(const std::vector<std::string>& lines) {
  std::string header = "bar,date,close";
  for (const std::string& line : lines) header += "," + Text(line);
  return header + "\n";
}

// One row, its line end included; a cell without a value is empty.
inline std::string Row(std::size_t bar, const std::string& date, double close,
                       const std::vector<std::optional<double>>& cells) {
  std::string row = std::to_string(bar) + "," + Text(date) + "," + Number(close);
  for (const std::optional<double>& cell : cells) row += "," + (cell ? Number(*cell) : std::string());
  return row + "\n";
}

// What line holds on bar: its value, or nothing when nothing was plotted
// there (or there is no line).
inline std::optional<double> Cell(const CHostPlot* line, std::size_t bar) {
  if (line == nullptr || !line->Has(static_cast<std::int32_t>(bar))) return std::nullopt;
  return line->Values[bar];
}

}  // namespace expected

#endif  // WMA_TESTS_SUPPORT_EXPECTED_TABLE_H_
