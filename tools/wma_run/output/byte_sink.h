// Where the runner's output goes: a string in memory, or standard output
// or a file (output_file.h). Not thread-safe.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_BYTE_SINK_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_BYTE_SINK_H_

#include <cstddef>
#include <string>

class CByteSink {
 public:
  virtual ~CByteSink() = default;
  // Takes size bytes at data. Throws when they cannot be written
  // (COutputError for standard output or a file).
  virtual void Write(const char* data, std::size_t size) = 0;
};

class CStringSink : public CByteSink {
 public:
  void Write(const char* data, std::size_t size) override { Text.append(data, size); }
  std::string Text;
};

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_BYTE_SINK_H_
