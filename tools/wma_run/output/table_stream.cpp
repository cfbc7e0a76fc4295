#include "tools/wma_run/output/table_stream.h"

void CTableStream::Line(const CDateTexts& dates, const CHostData& host, std::size_t bar, const char* state) {
  if (!Rows_) {
    Rows_ = std::make_unique<CTableRows>(dates, host, Format_, BarFields_);
    Named_ = host.Plots().size();
    Rows_->AppendHeaderWithState(Text_);
  }
  Rows_->AppendRowWithState(bar, state, Text_);
}

void CTableStream::Flush() {
  if (Text_.empty()) return;
  Out_.Write(Text_.data(), Text_.size());
  Text_.clear();
  Out_.Flush();
}

std::vector<std::string> CTableStream::LinesLeftOut(const CHostData& host) {
  std::vector<std::string> names;
  if (!Rows_) return names;
  const std::vector<CHostPlot>& plots = host.Plots();
  for (; Named_ < plots.size(); ++Named_) names.push_back(plots[Named_].Name);
  return names;
}
