#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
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

namespace {

bool SameStatus(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// path's folder (. for a bare name) and its final name.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Where a file named path that does not exist would be made: a link that
// leads nowhere followed to the name it leads to, then the canonical
// folder and the final name. None when the folder does not exist.
std::optional<std::string> UnmadeName(std::string path) {
  // As many links as the system follows in one name.
  for (int links = 0; links < 40; ++links) {
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    std::vector<char> target(static_cast<std::size_t>(PATH_MAX) + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size() - 1);
    if (length < 0) break;
    const std::string to(target.data(), static_cast<std::size_t>(length));
    path = !to.empty() && to.front() == '/' ? to : FolderAndName(path).first + "/" + to;
  }
  const auto [folder, name] = FolderAndName(path);
  char* const canonical = realpath(folder.c_str(), nullptr);
  if (canonical == nullptr) return std::nullopt;
  std::string made(canonical);
  std::free(canonical);
  return made + "/" + name;
}

}  // namespace

bool NamesSameFile(const std::string& first, const std::string& second) {
  struct stat a, b;
  const bool hasFirst = stat(first.c_str(), &a) == 0;
  const bool hasSecond = stat(second.c_str(), &b) == 0;
  if (hasFirst || hasSecond) return hasFirst && hasSecond && SameStatus(a, b);
  if (first == second) return true;
  const std::optional<std::string> madeFirst = UnmadeName(first);
  return madeFirst && madeFirst == UnmadeName(second);
}

bool NamesStandardOutput(const std::string& path) {
  struct stat output, named;
  return fstat(STDOUT_FILENO, &output) == 0 && stat(path.c_str(), &named) == 0 && SameStatus(output, named);
}

bool IsTerminal(std::FILE* file) noexcept { return isatty(fileno(file)) != 0; }
