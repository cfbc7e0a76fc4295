#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include "tools/wma_run/system/files.h"

std::uint64_t RegularFileSize(std::FILE* file) noexcept {
  struct _stati64 status;
  if (_fstati64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

// Windows pipes keep the size they were made with.
void WidenPipe(std::FILE*) noexcept {}

bool IsSpecialFile(const std::string& path) noexcept {
  struct _stati64 status;
  return _stati64(path.c_str(), &status) == 0 && (status.st_mode & _S_IFMT) != _S_IFREG &&
         (status.st_mode & _S_IFMT) != _S_IFDIR;
}

std::FILE* CreateFileBeside(const std::string& path, std::string& created) {
  const std::string stem = path + ".tmp-" + std::to_string(_getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = stem + std::to_string(attempt);
    const int descriptor = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) continue;
    std::FILE* const file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
      _close(descriptor);
      std::remove(name.c_str());
      return nullptr;
    }
    created = name;
    return file;
  }
  return nullptr;
}

bool RenameOver(const std::string& from, const std::string& to) noexcept {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool IsTerminal(std::FILE* file) noexcept { return _isatty(_fileno(file)) != 0; }
