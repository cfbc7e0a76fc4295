// An input followed as it grows: a regular file a writer appends to, or a
// pipe, FIFO or socket whose writer sends rows as they come. Its Read
// waits until bytes come, so that a CRecordReader over it holds a partial
// last line until its line end arrives, however the writer splits it.
//
// A regular file: the bytes it holds when the input is opened are its
// history (HistoryBytes); then Read looks for appended bytes, waiting
// between looks (system/file_growth.h). A file that shrinks under the
// reader is an error. A pipe has no history: Read takes what has come and
// ends at the end of input.
//
// Owned and read by one thread; Stop() of the stop it is given may come
// from any thread or a signal handler, and ends every wait: Read then
// returns 0, as at an end.
#ifndef WMA_TOOLS_WMA_RUN_FOLLOW_FOLLOWED_INPUT_H_
#define WMA_TOOLS_WMA_RUN_FOLLOW_FOLLOWED_INPUT_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/wma_run/input/byte_source.h"
#include "tools/wma_run/system/file_growth.h"
#include "tools/wma_run/system/pipe_reads.h"

class CFollowedInput : public CByteSource {
 public:
  // path "-" is standard input, followed as the file or pipe it is.
  // stop must outlive the input. Throws CInputError ("NAME: cannot open
  // the file for reading: REASON").
  CFollowedInput(const std::string& path, const CReadStop& stop);
  ~CFollowedInput() override;
  CFollowedInput(const CFollowedInput&) = delete;
  CFollowedInput& operator=(const CFollowedInput&) = delete;

  std::string Name() const override { return Name_; }
  // Waits for the first byte not yet read, then takes what has come, up
  // to size. 0 at the end of a pipe, and once the stop is given. Throws
  // CInputError ("NAME: cannot read: REASON", "NAME: the file shrank to N
  // bytes while it was read").
  std::size_t Read(char* buffer, std::size_t size) override;

  bool IsFile() const noexcept { return Regular_; }
  // A regular file's bytes when it was opened, from where the input
  // starts; 0 for a pipe.
  std::uint64_t HistoryBytes() const noexcept { return History_; }
  // The bytes Read has given in all.
  std::uint64_t BytesGiven() const noexcept { return Taken_; }
  // True when the last Read returned 0 for the stop, not for an end.
  bool Stopped() const noexcept { return Stopped_; }
  // True when the last byte Read gave is a line end, or none was given:
  // a stop then cut no line.
  bool EndsAtLineEnd() const noexcept { return LastByte_ == '\n'; }

 private:
  std::size_t ReadFile(char* buffer, std::size_t size);
  std::size_t ReadPipe(char* buffer, std::size_t size);

  std::string Name_;
  const CReadStop& Stop_;
  std::FILE* File_;
  bool Owned_;  // false for standard input
  bool Regular_;
  std::uint64_t Start_ = 0;    // where in the file the input's first byte is
  std::uint64_t History_ = 0;  // bytes from Start_ when opened
  std::uint64_t Taken_ = 0;    // bytes Read has given
  CGrowthWatch Watch_;
  bool Stopped_ = false;
  char LastByte_ = '\n';
};

#endif  // WMA_TOOLS_WMA_RUN_FOLLOW_FOLLOWED_INPUT_H_
