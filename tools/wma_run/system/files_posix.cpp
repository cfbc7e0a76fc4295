#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "tools/wma_run/system/files.h"

std::uint64_t RegularFileSize(std::FILE* file) noexcept {
  struct stat status;
  if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

void WidenPipe(std::FILE* file) noexcept {
#ifdef F_SETPIPE_SZ
  // A pipe of 1 MiB rather than 64 KiB: its writer and this reader take
  // turns sixteen times less often.
  struct stat status;
  if (fstat(fileno(file), &status) == 0 && S_ISFIFO(status.st_mode)) fcntl(fileno(file), F_SETPIPE_SZ, 1 << 20);
#else
  (void)file;
#endif
}

bool IsSpecialFile(const std::string& path) noexcept {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

std::FILE* CreateFileBeside(const std::string& path, std::string& created) {
  std::string name = path + ".tmp-XXXXXX";
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) return nullptr;
  created.assign(pattern.data());
  // mkstemp makes a file only its owner may read; the table gets the
  // permissions of the file it replaces, or those a new file gets.
  struct stat status;
  mode_t mode = 0;
  if (stat(path.c_str(), &status) == 0) {
    mode = status.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(descriptor, mode);
  std::FILE* const file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    close(descriptor);
    std::remove(created.c_str());
  }
  return file;
}

bool RenameOver(const std::string& from, const std::string& to) noexcept {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool IsTerminal(std::FILE* file) noexcept { return isatty(fileno(file)) != 0; }
