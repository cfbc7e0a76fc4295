// A price chart as a self-contained SVG document: the closes and every
// plotted line over a window of the bars, with price ticks, date (or bar)
// ticks and a legend. Values that are not finite, and the unreadable-value
// marker InvalidValue (the largest finite double), leave a gap in their
// line; every other value is drawn, -InvalidValue and values of any size
// included, on a price axis that holds any finite range. Each line is
// thinned to the pixel columns it is drawn on (column_thinning.h), so the
// document holds a few thousand points a line however many bars the window
// has. Its title and legend are chart_labels.h's.
#ifndef WMA_TOOLS_WMA_RUN_CHART_CHART_H_
#define WMA_TOOLS_WMA_RUN_CHART_CHART_H_

#include <string>

#include "sysfuncs/host_data.h"
#include "tools/wma_run/chart/chart_labels.h"
#include "tools/wma_run/chart/chart_window.h"
#include "tools/wma_run/input/date_texts.h"

// The chart of host's bars in window, its price axis scaled to them; date
// ticks from dates when hasDates, else bar numbers; titled and labelled
// from host's plots and labels. REQUIRES: dates holds
// one text per bar of host; window lies within host's bars.
std::string RenderChart(const CDateTexts& dates, bool hasDates, const CHostData& host, const CChartLabels& labels,
                        const CBarRange& window);

#endif  // WMA_TOOLS_WMA_RUN_CHART_CHART_H_
