// A table row for input the reader refuses, and the check that its error
// names the input, the line and column, and the fault.
#ifndef WMA_TESTS_WMA_RUN_INPUT_BAD_CASES_H_
#define WMA_TESTS_WMA_RUN_INPUT_BAD_CASES_H_

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "tools/wma_run/base/errors.h"

struct BadCase {
  const char* what;
  std::string text;
  std::string where;  // "line:column"
  std::string says;   // part of the message

  friend std::ostream& operator<<(std::ostream& out, const BadCase& c) { return out << c.what; }
};

// Expects read to throw CInputError with a message "NAME:LINE:COLUMN: ..."
// for the input name and the place of c, holding c.says.
inline void ExpectRefused(const std::function<void()>& read, const std::string& name, const BadCase& c) {
  try {
    read();
    ADD_FAILURE() << "no error";
  } catch (const CInputError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind(name + ":" + c.where + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.says), std::string::npos) << message;
  }
}

#endif  // WMA_TESTS_WMA_RUN_INPUT_BAD_CASES_H_
