#include "tools/wma_run/input/byte_source.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "tools/wma_run/base/errors.h"
#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/system/files.h"

std::size_t CTextSource::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, Text_.size() - At_);
  std::memcpy(buffer, Text_.data() + At_, count);
  At_ += count;
  return count;
}

std::size_t CByteSource::ReadAt(std::uint64_t, char*, std::size_t) const {
  throw CInputError(DisplayName(Name()) + ": cannot read at an offset");
}

std::size_t CTextSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  // Tested before the cast and the subtraction, so that neither can wrap for an offset past the
  // end.
  if (offset >= Text_.size()) return 0;
  const std::size_t count = std::min(size, Text_.size() - static_cast<std::size_t>(offset));
  std::memcpy(buffer, Text_.data() + offset, count);
  return count;
}

CFileSource::CFileSource(const std::string& path)
    : Name_(path == "-" ? StandardInputName : path), File_(OpenInputFile(path, Name_)), Owned_(path != "-") {
  Size_ = RegularFileSize(File_);
  if (Size_ == 0) {
    WidenPipe(File_);
  } else {
    Start_ = UnreadFileStart(File_);
    Size_ = Start_ < Size_ ? Size_ - Start_ : 0;
  }
}

CFileSource::~CFileSource() {
  if (Owned_) std::fclose(File_);
}

std::size_t CFileSource::Read(char* buffer, std::size_t size) {
  if (Size_ == 0) {
    std::size_t got = 0;
    std::string reason;
    const CReadResult result = ReadAsItComes(File_, buffer, size, nullptr, got, reason);
    return BytesThatCame(result, got, Name_, reason);
  }
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, Size_ - Taken_));
  if (want == 0) return 0;
  const std::size_t count = std::fread(buffer, 1, want, File_);
  if (count == 0) {
    if (std::ferror(File_)) throw CannotReadError(Name_, LastErrorReason());
    Shrank();
  }
  Taken_ += count;
  return count;
}

std::size_t CFileSource::ReadUnlessStopped(char* buffer, std::size_t size, const CReadStop& stop, bool& stopped) {
  stopped = false;
  if (Size_ != 0) return Read(buffer, size);
  std::size_t got = 0;
  std::string reason;
  const CReadResult result = ReadAsItComes(File_, buffer, size, &stop, got, reason);
  stopped = result == CReadResult::Stopped;
  return BytesThatCame(result, got, Name_, reason);
}

std::size_t BytesThatCame(CReadResult result, std::size_t got, const std::string& name, const std::string& reason) {
  switch (result) {
    case CReadResult::Bytes:
      return got;
    case CReadResult::Failed:
      throw CannotReadError(name, reason);
    case CReadResult::End:
    case CReadResult::Stopped:
      break;
  }
  return 0;
}

std::FILE* OpenInputFile(const std::string& path, const std::string& name) {
  if (path == "-") return stdin;
  std::string reason;
  std::FILE* const file = OpenForReading(path, reason);
  if (file == nullptr) throw CInputError(DisplayName(name) + ": cannot open the file for reading: " + reason);
  return file;
}

void CFileSource::Shrank() const { throw FileShrankError(Name_, RegularFileSize(File_)); }

CInputError CannotReadError(const std::string& name, const std::string& reason) {
  return CInputError(DisplayName(name) + ": cannot read: " + reason);
}

CInputError FileShrankError(const std::string& name, std::uint64_t size) {
  return CInputError(DisplayName(name) + ": the file shrank to " + std::to_string(size) + " bytes while it was read");
}

std::size_t CFileSource::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) const {
  if (offset >= Size_) return 0;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, Size_ - offset));
  std::size_t got = 0;
  std::string reason;
  if (!ReadFileAt(File_, Start_ + offset, buffer, want, got, reason)) {
    throw CannotReadError(Name_, reason);
  }
  if (got == 0 && want != 0) Shrank();
  return got;
}
