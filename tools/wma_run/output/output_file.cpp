#include "tools/wma_run/output/output_file.h"

#include "tools/wma_run/system/files.h"

COutputFile::COutputFile(const std::string& path) : Path_(path), File_(stdout) {
  if (path.empty()) return;
  File_ = IsSpecialFile(path) ? std::fopen(path.c_str(), "wb") : CreateFileBeside(path, Temporary_);
  if (File_ == nullptr) throw COutputError(path + ": cannot open the file for writing");
}

COutputFile::~COutputFile() {
  if (File_ != nullptr && File_ != stdout) std::fclose(File_);
  if (!Temporary_.empty()) std::remove(Temporary_.c_str());
}

void COutputFile::Write(const char* data, std::size_t size) {
  if (std::fwrite(data, 1, size, File_) != size) Failed();
}

void COutputFile::Finish() {
  std::FILE* const file = File_;
  File_ = nullptr;
  if (file == stdout) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) Failed();
    return;
  }
  if (std::fclose(file) != 0) Failed();
}

void COutputFile::Commit() {
  if (File_ != nullptr) Finish();
  if (!Temporary_.empty()) {
    if (!RenameOver(Temporary_, Path_)) Failed();
    Temporary_.clear();
  }
}

void COutputFile::Failed() const {
  if (Path_.empty()) throw COutputError("standard output: cannot write the table");
  throw COutputError(Path_ + ": cannot write the file");
}
