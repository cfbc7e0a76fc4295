// Where a table or chart is written, the one place that knows what an
// output name means: standard output; a descriptor already open; a device,
// FIFO or socket, written in place; or a regular file, replaced only once
// everything is written, so that a failed run never leaves half a file
// behind and a run whose output names its own input reads all of the input
// first.
//
// A regular file is replaced through a temporary file beside it (beside
// the link's final target, for a symbolic link, which stays a link).
// Every temporary file is registered, for as long as it exists, in one
// registry that an interrupt (system/interrupts.h) empties before the
// program dies of it. Each COutputFile belongs to one
// thread; the registry may be used from any.
#ifndef WMA_TOOLS_WMA_RUN_OUTPUT_OUTPUT_FILE_H_
#define WMA_TOOLS_WMA_RUN_OUTPUT_OUTPUT_FILE_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/output/byte_sink.h"

// The name that means standard output, for -o as for --chart.
inline constexpr char StandardOutputName[] = "-";

class COutputFile : public CByteSink {
 public:
  // Standard output when path is empty or "-". A name for an open
  // descriptor (an entry of /dev/fd, /proc/self/fd or /proc/thread-self/fd
  // that exists, as /dev/stdout leads to one) is written to that descriptor
  // as it stands, never truncated; a name of digits there that is no entry
  // is refused. Other links are followed to their final target. A device, a
  // FIFO or a socket there is written in place; otherwise a new file is
  // made beside the target, which Commit puts in its place. contents names
  // what is written ("the table"), for the messages about standard output.
  // Throws COutputError ("PATH: cannot open the file for writing: REASON"),
  // for a file that is not to be replaced too: a read-only file, and
  // another user's in a sticky folder, which the final rename could not
  // replace. Called before the input is read, so that these are found then.
  explicit COutputFile(const std::string& path, std::string contents = "the table");
  // Removes the new file when Commit was not reached.
  ~COutputFile() override;
  COutputFile(const COutputFile&) = delete;
  COutputFile& operator=(const COutputFile&) = delete;

  // Throws COutputError ("PATH: cannot write the file: REASON", "standard
  // output: cannot write the table: REASON").
  void Write(const char* data, std::size_t size) override;
  // Writes out what is buffered, where a reader sees it, for a table that
  // is streamed: a new file is put in place at the first Flush, with what
  // it holds so far, and written on there. Throws COutputError as Write
  // does, and when the file cannot be put in place.
  void Flush();
  // Writes out what is buffered and closes the new file, which stays
  // beside path until Commit: an output that must wait for another (the
  // chart for the table) finds out here whether it could be written.
  // Throws COutputError as Write does. REQUIRES: neither Finish nor Commit
  // was called.
  void Finish();
  // Finishes, unless Finish was called, and puts the file in place. Throws
  // COutputError as Write does.
  void Commit();

  // The output as messages name it: "standard output", or its path.
  std::string Name() const;
  // When bytes went where they stay (standard output, a descriptor, a
  // device, a file a Flush put in place) and Commit was not reached: the
  // name of that place as messages show it, since what was written there
  // is incomplete. Else empty.
  std::string IncompleteAt() const;
  // When bytes went where they stay (standard output, a descriptor, a
  // device, a file a Flush put in place), Commit reached or not: the name
  // of that place as messages show it. Else empty.
  std::string StreamedTo() const;

 private:
  [[noreturn]] void Failed(const std::string& reason) const;
  // Renames the new file, when there is one, over its target.
  void PutInPlace();

  std::string Path_;       // as given; empty for standard output
  std::string Contents_;   // what is written, for messages
  std::string Target_;     // the file Temporary_ replaces
  std::string Temporary_;  // the new file beside Target_, empty when none
  int Slot_ = -1;          // Temporary_'s place in the registry, -1 when none
  std::FILE* File_ = nullptr;
  std::uint64_t Written_ = 0;  // bytes handed to File_
  bool Committed_ = false;
  bool Streamed_ = false;  // a Flush put the new file in place
};

#endif  // WMA_TOOLS_WMA_RUN_OUTPUT_OUTPUT_FILE_H_
