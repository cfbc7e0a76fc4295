// Where a table or chart is written: standard output, or a file that is
// replaced only once everything is written, so that a failed run never
// leaves half a file behind, and a run whose output names its own input
// reads all of the input first.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_OUTPUT_FILE_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_OUTPUT_FILE_H_

#include <cstdio>
#include <string>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/output/byte_sink.h"

class COutputFile : public CByteSink {
 public:
  // Standard output when path is empty. Otherwise a new file beside path,
  // which Commit puts in path's place; a path that names a device or a pipe
  // is written directly. Throws COutputError ("PATH: cannot open the file
  // for writing").
  explicit COutputFile(const std::string& path);
  // Removes the new file when Commit was not reached.
  ~COutputFile() override;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Throws COutputError ("PATH: cannot write the file", "standard output:
  // cannot write the table").
  void Write(const char* data, std::size_t size) override;
  // Writes out what is buffered and closes the new file, which stays
  // beside path until Commit: an output that must wait for another (the
  // chart for the table) finds out here whether it could be written.
  // Throws COutputError as Write does. REQUIRES: neither Finish nor Commit
  // was called.
  void Finish();
  // Finishes, unless Finish was called, and puts the file in place. Throws
  // COutputError as Write does.
  void Commit();

 private:
  [[noreturn]] void Failed() const;

  std::string Path_;
  std::string Temporary_;  // the new file beside Path_, empty when none
  std::FILE* File_;
};

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_OUTPUT_FILE_H_
