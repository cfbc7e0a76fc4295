// Fuzzes the chart: any bytes read as a CSV table, the plug-in run over its
// bars (the first byte picks Length and a window), and the chart rendered.
// Whatever the values, the chart must be a well-formed SVG document: UTF-8
// text without control bytes, elements that open and close in order, every
// coordinate a finite number, and no line of more than four points a pixel
// column.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/execute.h"
#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/chart/chart.h"
#include "tools/wma_run/chart/chart_window.h"
#include "tools/wma_run/command/run.h"
#include "tools/wma_run/input/price_csv.h"

namespace {

// Four points in each of the plot's 1,097 pixel columns (its 1,096 pixels
// wide, and the last bar's column at its right edge).
constexpr std::ptrdiff_t MostPointsALine = 4 * 1097;

[[noreturn]] void Fail(const char* what, std::string_view svg, std::size_t at) {
  const std::size_t from = at > 80 ? at - 80 : 0;
  std::fprintf(stderr, "malformed chart: %s at byte %zu: ...%s...\n", what, at,
               Printable(svg.substr(from, 160), 160).c_str());
  std::abort();
}

bool NumberChar(char ch) { return (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == 'e' || ch == '+'; }

// Every number in an attribute value that holds coordinates parses as a
// finite double.
void CheckNumbers(std::string_view svg, std::size_t at, std::string_view value) {
  for (std::size_t i = 0; i < value.size();) {
    if (!NumberChar(value[i]) || value[i] == 'e') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < value.size() && NumberChar(value[end])) ++end;
    const std::string number(value.substr(i, end - i));
    char* parsed = nullptr;
    const double x = std::strtod(number.c_str(), &parsed);
    if (parsed != number.c_str() + number.size() || !std::isfinite(x)) Fail("a coordinate that is no number", svg, at);
    i = end;
  }
}

void CheckSvg(std::string_view svg) {
  // XmlSafe changes nothing in text that is UTF-8 without control bytes.
  const std::string safe = XmlSafe(svg);
  if (safe != svg) {
    const auto differ = std::mismatch(safe.begin(), safe.end(), svg.begin(), svg.end());
    Fail("text that is not UTF-8, or a control byte", svg, static_cast<std::size_t>(differ.second - svg.begin()));
  }
  std::vector<std::string> open;
  const char* const coordinateNames[] = {"x", "y", "x1", "x2", "y1", "y2", "width", "height", "d"};
  for (std::size_t at = svg.find('<'); at != std::string_view::npos; at = svg.find('<', at + 1)) {
    if (svg.compare(at, 5, "<?xml") == 0) continue;
    const std::size_t close = svg.find('>', at);
    if (close == std::string_view::npos) Fail("a tag left open", svg, at);
    std::string_view tag = svg.substr(at + 1, close - at - 1);
    if (tag.find('<') != std::string_view::npos) Fail("'<' inside a tag", svg, at);
    if (!tag.empty() && tag.front() == '/') {
      if (open.empty() || open.back() != tag.substr(1)) Fail("an element closed out of order", svg, at);
      open.pop_back();
      continue;
    }
    const bool empty = !tag.empty() && tag.back() == '/';
    const std::string name(tag.substr(0, tag.find_first_of(" /")));
    // Attributes: name="value", values without '<' or a bare '&'.
    for (std::size_t q = tag.find('"'); q != std::string_view::npos; q = tag.find('"', q + 1)) {
      const std::size_t end = tag.find('"', q + 1);
      if (end == std::string_view::npos) Fail("an attribute value left open", svg, at);
      std::size_t nameEnd = q >= 1 && tag[q - 1] == '=' ? q - 1 : q;
      std::size_t nameStart = tag.find_last_of(' ', nameEnd);
      const std::string_view attribute = tag.substr(nameStart + 1, nameEnd - nameStart - 1);
      const std::string_view value = tag.substr(q + 1, end - q - 1);
      for (const char* coordinate : coordinateNames) {
        if (attribute == coordinate) CheckNumbers(svg, at, value);
      }
      if (attribute == "d" && std::count_if(value.begin(), value.end(), [](char ch) {
                                return ch == 'M' || ch == 'L';
                              }) > MostPointsALine) {
        Fail("a line of more points than four a pixel column", svg, at);
      }
      q = end;
    }
    if (!empty) open.push_back(name);
  }
  if (!open.empty()) Fail("an element never closed", svg, svg.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const double lengths[] = {9.0, 1.0, 0.0, -1.0, 2.5, 50.0, NAN, -0.5};
  const double length = lengths[data[0] % 8];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CPriceTable table;
  try {
    table = ReadPriceCsv(text, "fuzz.csv");
  } catch (const CInputError&) {
    return 0;
  }
  if (table.Bars.size() > 5000) return 0;  // keeps each run short
  CRunOptions options;
  options.Length = length;
  const CRun run = RunPlugin(&Execute, std::move(table.Bars), options);
  // The rest of the first byte picks a window: all bars, the last few, a
  // range of bar numbers, or the dates of two bars.
  const std::size_t bars = run.Host->Bars().size();
  const unsigned pick = data[0] >> 3;
  CChartWindow window;
  window.Option = "--window";
  const std::size_t from = pick % bars;
  const std::size_t to = std::max(from, bars - 1 - (pick / 4) % bars);
  switch (pick % 4) {
    case 1:
      window.Kind = CChartWindow::CKind::LastBars;
      window.LastBars = bars - from;
      break;
    case 2:
      window.Kind = CChartWindow::CKind::BarNumbers;
      window.FirstBar = from;
      window.LastBar = to;
      break;
    case 3:
      window.Kind = CChartWindow::CKind::Dates;
      window.FirstDate = std::string(table.Dates[from]);
      window.LastDate = std::string(table.Dates[to]);
      break;
  }
  CBarRange range;
  try {
    range = ResolveWindow(window, bars, table.Dates, table.HasDates);
  } catch (const CUsageError&) {
    if (window.Kind != CChartWindow::CKind::Dates) std::abort();  // only dates may be missing or reversed
    return 0;
  }
  if (range.Begin >= range.End || range.End > bars) std::abort();
  CChartLabels labels;
  labels.Source = std::string(text.substr(0, 40));
  labels.Extent = DescribeWindow(range, bars, table.Dates, table.HasDates);
  // A first input on some charts, none on others: both legends are drawn.
  if (bars % 2 == 1) labels.FirstInput = run.Host->Bars().back().Close;
  CheckSvg(RenderChart(table.Dates, table.HasDates, *run.Host, labels, range));
  return 0;
}
