// Every text of a date store, in order, for comparing with what a test
// expects.
#ifndef WMA_TESTS_SUPPORT_ALL_TEXTS_H_
#define WMA_TESTS_SUPPORT_ALL_TEXTS_H_

#include <string>
#include <vector>

#include "tools/wma_run/input/date_texts.h"

inline std::vector<std::string> AllTexts(const CDateTexts& dates) {
  std::vector<std::string> texts;
  for (std::size_t bar = 0; bar < dates.size(); ++bar) texts.emplace_back(dates[bar]);
  return texts;
}

#endif  // WMA_TESTS_SUPPORT_ALL_TEXTS_H_
