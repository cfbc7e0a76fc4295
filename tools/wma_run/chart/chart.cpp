#include "tools/wma_run/chart/chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/number_text.h"
#include "tools/wma_run/chart/column_thinning.h"

namespace {

constexpr double Width = 1200.0;
constexpr double Height = 600.0;
constexpr double Left = 80.0;
constexpr double Right = 24.0;
constexpr double Top = 48.0;
constexpr double Bottom = 56.0;
constexpr double PlotWidth = Width - Left - Right;
constexpr double PlotHeight = Height - Top - Bottom;

// The plot is PlotColumns pixels wide at the chart's own size; lines are
// thinned to those columns.
constexpr std::uint32_t PlotColumns = static_cast<std::uint32_t>(PlotWidth);
static_assert(PlotColumns == PlotWidth && Left == static_cast<int>(Left), "the plot spans whole pixel columns");

const char* const CloseColour = "#8a99ad";
const char* const LineColours[] = {"#d62728", "#2ca02c", "#9467bd", "#ff7f0e"};

// value in format with precision digits; a value that does not fit is
// given in its shortest form.
std::string Formatted(double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
  if (result.ec != std::errc()) return NumberText(value);
  return std::string(buffer, result.ptr);
}

// value with decimals digits after the point, for coordinates and for the
// tick labels of ordinary prices.
std::string Fixed(double value, int decimals) { return Formatted(value, std::chars_format::fixed, decimals); }

// The labels of ticks step apart up to largest in size: fixed digits for
// ordinary prices, exponent form (with the digits that tell the ticks
// apart) for very large or very small ones.
std::string TickLabel(double tick, double step, double largest) {
  if (std::fabs(tick) < step / 2) return "0";
  if (step >= 1e-4 && largest < 1e15) return Fixed(tick, std::max(0, static_cast<int>(-std::floor(std::log10(step)))));
  const int digits = static_cast<int>(std::floor(std::log10(largest)) - std::floor(std::log10(step)));
  return Formatted(tick, std::chars_format::scientific, std::clamp(digits, 0, 16));
}

// label, a tick's value in units of 10 to the power exponent, as the value
// itself: the exponent of its scientific form raised by exponent.
std::string InUnits(const std::string& label, int exponent) {
  const std::size_t e = label.find('e');
  if (exponent == 0 || e == std::string::npos) return label;
  const int shifted = std::stoi(label.substr(e + 1)) + exponent;
  const int size = shifted < 0 ? -shifted : shifted;
  return label.substr(0, e + 1) + (shifted < 0 ? "-" : "+") + (size < 10 ? "0" : "") + std::to_string(size);
}

// Text as XML may hold it: well-formed UTF-8 without control bytes (see
// XmlSafe), the markup characters escaped.
std::string Escape(const std::string& raw) {
  const std::string text = XmlSafe(raw);
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

struct CSeriesView {
  std::vector<CLinePoint> Points;  // the points drawn, bars counted from the window's first
  std::string Label;
  const char* Colour;
  double StrokeWidth;
};

// The price axis: round ticks from below the lowest drawable value to above
// the highest, all in units of Unit, which keeps the axis' arithmetic
// finite whatever the values.
struct CPriceAxis {
  double Low;
  double High;
  double Step;
  int TickCount;
  double Largest;    // the larger size of Low and High, which the labels' form follows
  double Unit;       // 1, or for values of 1e300 and more in size HugeUnit
  int UnitExponent;  // Unit is 10 to this power
};

// Values of 1e300 and more in size are drawn in units of 1e10: their widths,
// their padding and their ticks rounded outwards then stay far below the
// largest double, so that no step of the axis overflows.
constexpr double HugeValue = 1e300;
constexpr double HugeUnit = 1e10;
constexpr int HugeUnitExponent = 10;

// Maps bars and prices onto the canvas.
class CScale {
 public:
  CScale(const CPriceAxis& axis, std::size_t bars) : Low_(axis.Low), High_(axis.High), Unit_(axis.Unit), Bars_(bars) {}
  double X(std::size_t bar) const {
    if (Bars_ <= 1) return Left + PlotWidth / 2;
    return Left + PlotWidth * static_cast<double>(bar) / static_cast<double>(Bars_ - 1);
  }
  // The y of a price.
  double Y(double price) const { return YInUnits(price / Unit_); }
  // The y of a value in the axis' units, as its ticks are.
  double YInUnits(double value) const { return Top + PlotHeight * (High_ - value) / (High_ - Low_); }

 private:
  double Low_, High_, Unit_;
  std::size_t Bars_;
};

// A path through the points, broken where they say.
std::string PathData(const CSeriesView& view, const CScale& scale) {
  std::string d;
  for (const CLinePoint& point : view.Points) {
    d += !point.StartsLine ? " L" : (d.empty() ? "M" : " M");
    d += Fixed(scale.X(point.Bar), 2) + ' ' + Fixed(scale.Y(point.Value), 2);
  }
  return d;
}

// About count round steps (1, 2 or 5 times a power of ten) across the range.
double TickStep(double range, int count) {
  const double raw = range / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  return 10.0 * power;
}

// The series to draw, thinned to the plot's columns: the closes, then every
// plotted line.
std::vector<CSeriesView> SeriesViews(const CHostData& host, const CChartLabels& labels, const CBarRange& window) {
  const CPixelColumns columns(window.size(), PlotColumns);
  const CBar* const bars = host.Bars().data() + window.Begin;
  std::vector<CSeriesView> views;
  views.push_back(CSeriesView{ThinnedLine(columns, [bars](std::size_t bar) { return bars[bar].Close; }), "Close",
                              CloseColour, 1.25});
  std::size_t colour = 0;
  for (const CHostPlot& line : host.Plots()) {
    const auto valueAt = [&line, &window](std::size_t bar) {
      const std::size_t at = window.Begin + bar;
      return at < line.Plotted.size() && line.Plotted[at] != 0 ? line.Values[at] : CHostPlot::NotPlotted;
    };
    views.push_back(CSeriesView{ThinnedLine(columns, valueAt), LegendLabel(line.Name, labels.FirstInput),
                                LineColours[colour++ % 4], 1.6});
  }
  return views;
}

CPriceAxis PriceAxis(const std::vector<CSeriesView>& views) {
  double low = HUGE_VAL;
  double high = -HUGE_VAL;
  // Thinning keeps the lowest and the highest point of every column, so
  // these are the window's.
  for (const CSeriesView& view : views) {
    for (const CLinePoint& point : view.Points) {
      low = std::min(low, point.Value);
      high = std::max(high, point.Value);
    }
  }
  if (low > high) {
    low = 0.0;
    high = 1.0;
  }
  const bool huge = std::max(std::fabs(low), std::fabs(high)) >= HugeValue;
  const double unit = huge ? HugeUnit : 1.0;
  low /= unit;
  high /= unit;
  // A single value, or values too close to tell apart, get room around
  // them.
  if (!(high - low > std::fabs(high) * 1e-12)) {
    const double pad = std::max(1.0, std::fabs(high) * 0.01);
    low -= pad;
    high += pad;
  }
  const double step = TickStep(high - low, 6);
  low = std::floor(low / step) * step;
  high = std::ceil(high / step) * step;
  return CPriceAxis{low,
                    high,
                    step,
                    static_cast<int>(std::min(100.0, std::round((high - low) / step))),
                    std::max(std::fabs(low), std::fabs(high)),
                    unit,
                    huge ? HugeUnitExponent : 0};
}

// The price ticks and their grid lines.
void AppendPriceAxis(std::string& svg, const CPriceAxis& axis, const CScale& scale) {
  svg += "<g id=\"y-axis\" stroke=\"#e6e6e6\" fill=\"#444444\">\n";
  for (int k = 0; k <= axis.TickCount; ++k) {
    const double tick = axis.Low + axis.Step * k;
    const std::string y = Fixed(scale.YInUnits(tick), 2);
    svg += "<line x1=\"" + Fixed(Left, 0) + "\" x2=\"" + Fixed(Left + PlotWidth, 0) + "\" y1=\"" + y + "\" y2=\"" + y +
           "\"/>";
    svg += "<text x=\"" + Fixed(Left - 8, 0) + "\" y=\"" + y +
           "\" stroke=\"none\" text-anchor=\"end\" "
           "dominant-baseline=\"middle\">" +
           InUnits(TickLabel(tick, axis.Step, axis.Largest), axis.UnitExponent) + "</text>\n";
  }
  svg += "</g>\n";
}

// The date (or bar) ticks under the plot, bars numbered as in the table.
void AppendBarAxis(std::string& svg, const CDateTexts& dates, bool hasDates, const CBarRange& window,
                   const CScale& scale) {
  svg += "<g id=\"x-axis\" stroke=\"#bbbbbb\" fill=\"#444444\">\n";
  const std::size_t ticks = std::min<std::size_t>(window.size(), 8);
  for (std::size_t k = 0; k < ticks; ++k) {
    const std::size_t offset = ticks == 1 ? 0 : k * (window.size() - 1) / (ticks - 1);
    const std::size_t bar = window.Begin + offset;
    const std::string x = Fixed(scale.X(offset), 2);
    const std::string label = hasDates && !dates[bar].empty() ? std::string(dates[bar]) : std::to_string(bar);
    svg += "<line x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" + Fixed(Top + PlotHeight, 0) + "\" y2=\"" +
           Fixed(Top + PlotHeight + 6, 0) + "\"/>";
    // The outermost labels lean inwards so that they stay on the canvas.
    const char* anchor = ticks > 1 && k == 0 ? "start" : ticks > 1 && k + 1 == ticks ? "end" : "middle";
    svg += "<text x=\"" + x + "\" y=\"" + Fixed(Top + PlotHeight + 22, 0) + "\" stroke=\"none\" text-anchor=\"" +
           anchor + "\">" + Escape(label) + "</text>\n";
  }
  svg += "</g>\n";
}

// One path a series, the closes first.
void AppendLines(std::string& svg, const std::vector<CSeriesView>& views, const CScale& scale) {
  for (const CSeriesView& view : views) {
    svg += "<path class=\"line\" data-name=\"" + Escape(view.Label) + "\" fill=\"none\" stroke=\"" + view.Colour +
           "\" stroke-width=\"" + Fixed(view.StrokeWidth, 1) + "\" stroke-linejoin=\"round\" d=\"" +
           PathData(view, scale) + "\"/>\n";
  }
}

// A box in the top left corner: each series' colour and label.
void AppendLegend(std::string& svg, const std::vector<CSeriesView>& views) {
  const double legendHeight = 10.0 + 20.0 * static_cast<double>(views.size());
  svg += "<g id=\"legend\"><rect x=\"" + Fixed(Left + 12, 0) + "\" y=\"" + Fixed(Top + 12, 0) +
         "\" width=\"260\" height=\"" + Fixed(legendHeight, 0) +
         "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#cccccc\"/>\n";
  for (std::size_t i = 0; i < views.size(); ++i) {
    const std::string y = Fixed(Top + 12 + 15 + 20.0 * static_cast<double>(i), 0);
    svg += "<line x1=\"" + Fixed(Left + 22, 0) + "\" x2=\"" + Fixed(Left + 52, 0) + "\" y1=\"" + y + "\" y2=\"" + y +
           "\" stroke=\"" + views[i].Colour + "\" stroke-width=\"3\"/>";
    svg += "<text x=\"" + Fixed(Left + 60, 0) + "\" y=\"" + y + "\" dominant-baseline=\"middle\" fill=\"#222222\">" +
           Escape(views[i].Label) + "</text>\n";
  }
  svg += "</g>\n";
}

}  // namespace

std::string RenderChart(const CDateTexts& dates, bool hasDates, const CHostData& host, const CChartLabels& labels,
                        const CBarRange& window) {
  const std::vector<CSeriesView> views = SeriesViews(host, labels, window);
  const CPriceAxis axis = PriceAxis(views);
  const CScale scale(axis, window.size());

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg +=
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"600\" viewBox=\"0 0 1200 600\" "
      "font-family=\"DejaVu Sans, Helvetica, Arial, sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"1200\" height=\"600\" fill=\"#ffffff\"/>\n";
  svg += "<text x=\"" + Fixed(Left, 0) + "\" y=\"28\" font-size=\"16\" fill=\"#222222\">" +
         Escape(ChartTitle(host.Plots(), labels)) + "</text>\n";
  AppendPriceAxis(svg, axis, scale);
  AppendBarAxis(svg, dates, hasDates, window, scale);
  svg += "<rect x=\"" + Fixed(Left, 0) + "\" y=\"" + Fixed(Top, 0) + "\" width=\"" + Fixed(PlotWidth, 0) +
         "\" height=\"" + Fixed(PlotHeight, 0) + "\" fill=\"none\" stroke=\"#888888\"/>\n";
  AppendLines(svg, views, scale);
  AppendLegend(svg, views);
  svg += "</svg>\n";
  return svg;
}
