// Where the reader's bytes come from: text already in memory, a file, or
// standard input, read in blocks so that a file of any size costs only a
// block of memory.
//
// Sources are not thread-safe, but for ReadAt; each belongs to one reader.
#ifndef WMA_TOOLS_WMA_RUN_INPUT_BYTE_SOURCE_H_
#define WMA_TOOLS_WMA_RUN_INPUT_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/system/pipe_reads.h"

// The name standard input goes by in every message.
inline constexpr char StandardInputName[] = "standard input";

// The errors of a file's reads, for every source that reads a file: "NAME:
// cannot read: REASON", and "NAME: the file shrank to N bytes while it was
// read" for a regular file found shorter than the bytes it held.
CInputError CannotReadError(const std::string& name, const std::string& reason);
CInputError FileShrankError(const std::string& name, std::uint64_t size);

// The file at path opened for reading bytes, or standard input when path
// is "-" (which the caller must not close); messages name it name. Throws
// CInputError ("NAME: cannot open the file for reading: REASON").
std::FILE* OpenInputFile(const std::string& path, const std::string& name);

// The bytes a read as they come (ReadAsItComes) gave: got for Bytes, 0 at
// the end or for a stop. Throws CannotReadError for a read that failed.
std::size_t BytesThatCame(CReadResult result, std::size_t got, const std::string& name, const std::string& reason);

class CByteSource {
 public:
  virtual ~CByteSource() = default;
  // The source's name as given (a path, StandardInputName); messages show
  // it through DisplayName (base/input_text.h).
  virtual std::string Name() const = 0;
  // Copies up to size bytes into buffer and returns how many; 0 only at the
  // end. Throws CInputError when the bytes cannot be read.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // Read, for a reader that another thread may stop: a source whose bytes
  // come as a writer sends them returns those that have come, and a Stop
  // of stop ends its wait for the first: it then returns 0 with stopped
  // set, having read nothing. Other sources read as Read does.
  virtual std::size_t ReadUnlessStopped(char* buffer, std::size_t size, const CReadStop& stop, bool& stopped) {
    (void)stop;
    stopped = false;
    return Read(buffer, size);
  }
  // How many bytes the source holds in all when that is known beforehand
  // (text, a regular file), else 0.
  virtual std::uint64_t SizeHint() const noexcept { return 0; }
  // Whether ReadAt may be called: the source's bytes stay where they are.
  virtual bool CanReadAt() const noexcept { return false; }
  // Copies up to size bytes from offset (counted from the source's first
  // byte) into buffer and returns how many; 0 only at the end. Safe to call
  // from several threads at once; Read is not to be called once it has
  // been. REQUIRES: CanReadAt(). Throws CInputError when the bytes cannot be
  // read.
  virtual std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const;
  // Waits until the bytes before offset can be read at an offset, and
  // returns offset, or the source's size when it ends before. A source of
  // known size returns at once. REQUIRES: CanReadAt(). Throws as ReadAt.
  virtual std::uint64_t BytesUpTo(std::uint64_t offset) const { return offset < SizeHint() ? offset : SizeHint(); }
  // No ReadAt will ask for a byte before offset again: a source that holds
  // its bytes may free them. Safe to call beside ReadAt.
  virtual void Release(std::uint64_t offset) const { (void)offset; }
  // The reader gives up: every ReadAt or BytesUpTo that waits for bytes,
  // and every one after, throws instead. Safe to call beside ReadAt; a
  // source whose reads never wait does nothing.
  virtual void GiveUp() const {}
};

// The bytes of a source that can be read at an offset, from a given
// offset on, as a source of their own: one for each reader of a part of
// the input. Not thread-safe; the sources it reads may be shared.
class COffsetSource : public CByteSource {
 public:
  // REQUIRES: input.CanReadAt(); input outlives the source.
  COffsetSource(const CByteSource& input, std::uint64_t offset) : Input_(input), At_(offset) {}
  std::string Name() const override { return Input_.Name(); }
  std::size_t Read(char* buffer, std::size_t size) override {
    const std::size_t count = Input_.ReadAt(At_, buffer, size);
    At_ += count;
    return count;
  }
  std::uint64_t SizeHint() const noexcept override { return Input_.SizeHint(); }

 private:
  const CByteSource& Input_;
  std::uint64_t At_;
};

// The bytes of text, which must outlive the source, under name.
class CTextSource : public CByteSource {
 public:
  CTextSource(std::string_view text, std::string name) : Text_(text), Name_(std::move(name)) {}
  std::string Name() const override { return Name_; }
  std::size_t Read(char* buffer, std::size_t size) override;
  std::uint64_t SizeHint() const noexcept override { return Text_.size(); }
  bool CanReadAt() const noexcept override { return true; }
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override;

 private:
  std::string_view Text_;
  std::string Name_;
  std::size_t At_ = 0;
};

// The bytes of the file at path, or of standard input when path is "-".
// A regular file is read up to the size it had when it was opened: rows
// appended while it is read are not, and a file that shrinks before its
// bytes are read is an error ("NAME: the file shrank to N bytes while it
// was read"). Any other file (a pipe, a FIFO, a terminal) is read as its
// bytes come, each read taking what has come.
class CFileSource : public CByteSource {
 public:
  // path "-" is standard input, named StandardInputName. Throws CInputError
  // ("NAME: cannot open the file for reading: REASON").
  explicit CFileSource(const std::string& path);
  ~CFileSource() override;
  CFileSource(const CFileSource&) = delete;
  CFileSource& operator=(const CFileSource&) = delete;

  std::string Name() const override { return Name_; }
  // Throws CInputError ("NAME: cannot read: REASON", or the file shrank).
  std::size_t Read(char* buffer, std::size_t size) override;
  std::size_t ReadUnlessStopped(char* buffer, std::size_t size, const CReadStop& stop, bool& stopped) override;
  std::uint64_t SizeHint() const noexcept override { return Size_; }
  // A regular file's bytes, standard input's included when it is one.
  bool CanReadAt() const noexcept override { return Size_ != 0; }
  // Throws CInputError ("NAME: cannot read: REASON", or the file shrank).
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const override;

 private:
  [[noreturn]] void Shrank() const;

  std::string Name_;
  std::FILE* File_;
  bool Owned_;               // false for standard input
  std::uint64_t Start_ = 0;  // where in the file the source's first byte is
  std::uint64_t Size_;       // the bytes from Start_ to the end
  std::uint64_t Taken_ = 0;  // the bytes Read has taken
};

#endif  // WMA_TOOLS_WMA_RUN_INPUT_BYTE_SOURCE_H_
