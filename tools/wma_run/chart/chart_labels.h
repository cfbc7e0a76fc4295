// What a chart's title and legend say of a run. A host knows a plug-in
// only by what it plotted and by the inputs the host handed it, so the
// labels come from those two alone: the names of the plotted lines and
// the first input the command line gave, if any. No formula's name or
// default is known here. Values; not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_CHART_CHART_LABELS_H_
#define WMA_TOOLS_WMA_RUN_CHART_CHART_LABELS_H_

#include <optional>
#include <string>
#include <vector>

#include "sysfuncs/host_data.h"

// What the host knows of a run beside its plots.
struct CChartLabels {
  std::string Source;  // the input as the title names it (its file name)
  std::string Extent;  // the bars shown, as DescribeWindow words them
  // The first input handed to the plug-in (--length); none when the host
  // handed it none and the plug-in used its own default.
  std::optional<double> FirstInput;
};

// "NAMES of SOURCE, EXTENT": the plotted lines' names in plots' order, the
// last two joined by " and ", the others by ", " ("Zed, Mid and Alpha of
// bars.csv, 30 bars"); "SOURCE, EXTENT" when nothing was plotted. The
// text is raw: the chart escapes it.
std::string ChartTitle(const std::vector<CHostPlot>& plots, const CChartLabels& labels);

// A plotted line's legend entry: "NAME (Length X)" with X the first input
// in its shortest form, "NAME (default)" when the host handed none.
std::string LegendLabel(const std::string& plotName, const std::optional<double>& firstInput);

#endif  // WMA_TOOLS_WMA_RUN_CHART_CHART_LABELS_H_
