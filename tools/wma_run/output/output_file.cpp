#include "tools/wma_run/output/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "tools/wma_run/base/input_text.h"
#include "tools/wma_run/base/test_seams.h"
#include "tools/wma_run/system/files.h"
#include "tools/wma_run/system/interrupts.h"

namespace {

// The registry of temporary files. Each slot holds a name in storage of
// its own, so that an interrupt's cleanup reads it without allocating or
// locking; a slot's name is written before it is marked live and read only
// while it is. A name longer than a slot (past what POSIX systems accept
// in a path) is not registered.
constexpr int SlotCount = 16;
constexpr std::size_t SlotBytes = 4096;

struct CTemporarySlot {
  std::atomic<int> State{0};  // Free, Filling or Live
  char Name[SlotBytes];
};
enum : int { Free, Filling, Live };

CTemporarySlot Slots[SlotCount];

void RemoveTemporaryFiles() noexcept {
  for (CTemporarySlot& slot : Slots) {
    if (slot.State.load(std::memory_order_acquire) == Live) RemoveFileOnInterrupt(slot.Name);
  }
}

// Registers name; the slot, or -1 when none is free or the name does not fit.
int Register(const std::string& name) {
  CallOnInterrupt(RemoveTemporaryFiles);
  if (name.size() >= SlotBytes) return -1;
  for (int i = 0; i < SlotCount; ++i) {
    int expected = Free;
    if (!Slots[i].State.compare_exchange_strong(expected, Filling)) continue;
    std::memcpy(Slots[i].Name, name.c_str(), name.size() + 1);
    Slots[i].State.store(Live, std::memory_order_release);
    return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0) Slots[slot].State.store(Free, std::memory_order_release);
}

}  // namespace

COutputFile::COutputFile(const std::string& path, std::string contents)
    : Path_(path == StandardOutputName ? std::string() : path), Contents_(std::move(contents)) {
  if (Path_.empty()) {
    File_ = stdout;
    return;
  }
  const std::string cannot = DisplayName(Path_) + ": cannot open the file for writing: ";
  COutputTarget target;
  std::string reason;
  if (!FindOutputTarget(Path_, target, reason)) throw COutputError(cannot + reason);
  switch (target.Kind) {
    case COutputTarget::CKind::Descriptor:
      File_ = OpenDescriptor(target.Descriptor, reason);
      break;
    case COutputTarget::CKind::InPlace:
      File_ = OpenInPlace(target.Path, reason);
      break;
    case COutputTarget::CKind::Folder:
      throw COutputError(cannot + std::strerror(EISDIR));
    case COutputTarget::CKind::Replace: {
      // Refused as a shell's > refuses it: a file made read-only is kept.
      if (target.Kept == COutputTarget::CKept::ReadOnly) throw COutputError(cannot + "the file is read-only");
      // Written in place it would be lost by a failed run; the rename that
      // would replace it is refused only at the end.
      if (target.Kept == COutputTarget::CKept::OthersInSticky) {
        throw COutputError(cannot + "another user's file in a folder where only its owner may replace it");
      }
      const CInterruptsHeld held;
      File_ = CreateFileBeside(target.Path, Temporary_, reason);
      if (File_ == nullptr) {
        throw COutputError(cannot + "cannot create a file in its folder " + DisplayName(FolderOf(target.Path)) + ": " +
                           reason);
      }
      Target_ = target.Path;
      Slot_ = Register(Temporary_);
      break;
    }
  }
  if (File_ == nullptr) throw COutputError(cannot + reason);
  if (!Temporary_.empty()) test_seams::TemporaryFileInPlace(Temporary_);
}

COutputFile::~COutputFile() {
  if (File_ != nullptr && File_ != stdout) std::fclose(File_);
  if (!Temporary_.empty()) {
    const CInterruptsHeld held;
    RemoveFile(Temporary_);
    Unregister(Slot_);
  }
}

void COutputFile::Write(const char* data, std::size_t size) {
  // Only what the stream took counts: a place that took no byte holds
  // nothing incomplete.
  const std::size_t taken = std::fwrite(data, 1, size, File_);
  Written_ += taken;
  if (taken != size) Failed(LastErrorReason());
}

void COutputFile::Flush() {
  if (std::fflush(File_) != 0) Failed(LastErrorReason());
  // The open stream goes on writing the file under its new name, and
  // what it holds from now on stays there, however the run ends.
  if (!Temporary_.empty()) {
    PutInPlace();
    Streamed_ = true;
  }
}

void COutputFile::PutInPlace() {
  if (Temporary_.empty()) return;
  const CInterruptsHeld held;
  std::string reason;
  if (!RenameOver(Temporary_, Target_, reason)) {
    throw COutputError(DisplayName(Path_) + ": cannot replace the file: " + reason);
  }
  Unregister(Slot_);
  Temporary_.clear();
}

void COutputFile::Finish() {
  std::FILE* const file = File_;
  File_ = nullptr;
  if (file == stdout) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) Failed(LastErrorReason());
    return;
  }
  if (std::fclose(file) != 0) Failed(LastErrorReason());
}

void COutputFile::Commit() {
  if (File_ != nullptr) Finish();
  PutInPlace();
  Committed_ = true;
}

std::string COutputFile::IncompleteAt() const { return Committed_ ? std::string() : StreamedTo(); }

std::string COutputFile::StreamedTo() const {
  if (Streamed_) return Name();
  if (!Temporary_.empty() || !Target_.empty() || Written_ == 0) return std::string();
  return Name();
}

std::string COutputFile::Name() const { return Path_.empty() ? "standard output" : DisplayName(Path_); }

void COutputFile::Failed(const std::string& reason) const {
  if (Path_.empty()) throw COutputError("standard output: cannot write " + Contents_ + ": " + reason);
  throw COutputError(DisplayName(Path_) + ": cannot write the file: " + reason);
}
