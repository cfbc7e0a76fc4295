// An environment variable set while an object lives and unset after, for
// driving the runner's test seams (tests/wma_run/test_seams.cpp) from a
// test. Not thread-safe: set it before the code under test starts threads.
#ifndef WMA_TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
#define WMA_TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_

#include <cstdlib>
#include <string>

class CScopedEnvironment {
 public:
  CScopedEnvironment(std::string name, const std::string& value) : Name_(std::move(name)) { Set(value.c_str()); }
  ~CScopedEnvironment() { Set(""); }
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

 private:
  void Set(const char* value) const {
#if defined(_WIN32)
    _putenv_s(Name_.c_str(), value);
#else
    if (*value == '\0') {
      unsetenv(Name_.c_str());
    } else {
      setenv(Name_.c_str(), value, 1);
    }
#endif
  }

  const std::string Name_;
};

#endif  // WMA_TESTS_SUPPORT_SCOPED_ENVIRONMENT_H_
