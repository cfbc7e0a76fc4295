// A price chart as a self-contained SVG document: the closes and every
// plotted line over the bars, with price ticks, date (or bar) ticks and a
// legend. Values that are not finite, and the unreadable-value marker, leave
// a gap in their line.
#ifndef WMA_TOOLS_WMA_RUN_CHART_CHART_H_
#define WMA_TOOLS_WMA_RUN_CHART_CHART_H_

#include <string>

#include "sysfuncs/host_data.h"
#include "tools/wma_run/input/date_texts.h"

struct CChartLabels {
  std::string Title;
  std::string LengthText;  // shown in the legend beside each plotted line
};

// The chart of host's bars; date ticks from dates when hasDates, else bar
// numbers. REQUIRES: dates holds one text per bar of host.
std::string RenderChart(const CDateTexts& dates, bool hasDates, const CHostData& host, const CChartLabels& labels);

#endif  // WMA_TOOLS_WMA_RUN_CHART_CHART_H_
