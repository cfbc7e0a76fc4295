/*
 * Builds a chart's title and legend entries as plain text from plot names, the run's labels and an
 * optional first input.
 */
#include "tools/wma_run/chart/chart_labels.h"

#include "tools/wma_run/base/number_text.h"

std::string ChartTitle(const std::vector<CHostPlot>& plots, const CChartLabels& labels) {
  std::string names;
  for (std::size_t i = 0; i < plots.size(); ++i) {
    // Of three names, the second follows a comma and the third, being last, follows " and ".
    if (i > 0) names += i + 1 == plots.size() ? " and " : ", ";
    names += plots[i].Name;
  }
  const std::string where = labels.Source + ", " + labels.Extent;
  return names.empty() ? where : names + " of " + where;
}

std::string LegendLabel(const std::string& plotName, const std::optional<double>& firstInput) {
  return plotName + (firstInput ? " (Length " + NumberText(*firstInput) + ")" : " (default)");
}
