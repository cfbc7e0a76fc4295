#include "tools/wma_run/follow/followed_input.h"

#include "tools/wma_run/system/files.h"

CFollowedInput::CFollowedInput(const std::string& path, const CReadStop& stop)
    : Name_(path == "-" ? StandardInputName : path),
      Stop_(stop),
      File_(OpenInputFile(path, Name_)),
      Owned_(path != "-"),
      Regular_(IsRegularFile(File_)),
      Watch_(path == "-" ? std::string() : path) {
  if (Regular_) {
    // Standard input may be handed over part-way into its file.
    Start_ = UnreadFileStart(File_);
    const std::uint64_t size = RegularFileSize(File_);
    History_ = Start_ < size ? size - Start_ : 0;
  }
}

CFollowedInput::~CFollowedInput() {
  if (Owned_) std::fclose(File_);
}

std::size_t CFollowedInput::Read(char* buffer, std::size_t size) {
  const std::size_t count = Regular_ ? ReadFile(buffer, size) : ReadPipe(buffer, size);
  if (count > 0) {
    Taken_ += count;
    LastByte_ = buffer[count - 1];
  }
  return count;
}

std::size_t CFollowedInput::ReadFile(char* buffer, std::size_t size) {
  for (;;) {
    // A stop ends the reads even of a file that keeps growing.
    if (Stop_.Stopped()) {
      Stopped_ = true;
      return 0;
    }
    const std::uint64_t length = RegularFileSize(File_);
    const std::uint64_t at = Start_ + Taken_;
    if (length < at) throw FileShrankError(Name_, length);
    if (length > at) {
      std::size_t got = 0;
      std::string reason;
      if (!ReadFileAt(File_, at, buffer, size, got, reason)) throw CannotReadError(Name_, reason);
      if (got > 0) return got;
      // The size was seen before the bytes: a writer that truncated in
      // between is found at the next look.
      continue;
    }
    Watch_.Wait(Stop_);
  }
}

std::size_t CFollowedInput::ReadPipe(char* buffer, std::size_t size) {
  std::size_t got = 0;
  std::string reason;
  const CReadResult result = ReadAsItComes(File_, buffer, size, &Stop_, got, reason);
  Stopped_ = result == CReadResult::Stopped;
  return BytesThatCame(result, got, Name_, reason);
}
