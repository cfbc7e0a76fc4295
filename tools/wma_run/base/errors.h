// The runner's errors, one type for each way a run can fail that the
// command tells apart (each has an exit code of its own, command/main.cpp).
// Every room throws them; only the command catches them.
#ifndef WMA_TOOLS_WMA_RUN_BASE_ERRORS_H_
#define WMA_TOOLS_WMA_RUN_BASE_ERRORS_H_

#include <stdexcept>

// Bad input, or an input that cannot be read: the message names the source,
// and for a place in it the line and the column ("bars.csv:12:7: ...",
// built by PlaceInInput, base/input_text.h).
class CInputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An output that cannot be opened or written (a full disk, a closed pipe);
// the message names it.
class COutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An exception that escaped the plug-in's Execute; the message is the
// exception's own.
class CPluginFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Memory that ran out where the message says (while the plug-in ran);
// memory running out elsewhere is std::bad_alloc itself.
class COutOfMemory : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that asks for something the runner cannot do.
class CUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

#endif  // WMA_TOOLS_WMA_RUN_BASE_ERRORS_H_
