#include <fcntl.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tools/wma_run/system/files.h"

std::string LastErrorReason() { return std::strerror(errno); }

std::FILE* OpenForReading(const std::string& path, std::string& reason) {
  std::FILE* const file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) reason = LastErrorReason();
  return file;
}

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

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

namespace {

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor that text, a path, names as its digits after prefix.
bool DescriptorAfter(const std::string& text, const std::string& prefix, int& descriptor) {
  if (text.compare(0, prefix.size(), prefix) != 0 || text.size() == prefix.size() || text.size() - prefix.size() > 9) {
    return false;
  }
  int number = 0;
  for (std::size_t i = prefix.size(); i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  descriptor = number;
  return true;
}

// The descriptor path stands for, when it is a name of one: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N or this process's
// /proc/PID/fd/N, as given or with its folder resolved (/dev/fd leads to
// /proc/PID/fd).
bool DescriptorNamed(const std::string& path, int& descriptor) {
  const std::string pid = std::to_string(getpid());
  const auto named = [&](const std::string& text) {
    if (text == "/dev/stdin" || text == "/dev/stdout" || text == "/dev/stderr") {
      descriptor = text == "/dev/stdin" ? 0 : text == "/dev/stdout" ? 1 : 2;
      return true;
    }
    return DescriptorAfter(text, "/dev/fd/", descriptor) || DescriptorAfter(text, "/proc/self/fd/", descriptor) ||
           DescriptorAfter(text, "/proc/" + pid + "/fd/", descriptor);
  };
  if (named(path)) return true;
  char* const folder = realpath(FolderOf(path).c_str(), nullptr);
  if (folder == nullptr) return false;
  const std::string resolved = std::string(folder) + "/" + NameOf(path);
  std::free(folder);
  return named(resolved);
}

}  // namespace

bool FindOutputTarget(const std::string& name, COutputTarget& target, std::string& reason) {
  std::string path = name;
  for (int links = 0; links <= 40; ++links) {
    if (DescriptorNamed(path, target.Descriptor)) {
      target.Kind = COutputTarget::CKind::Descriptor;
      return true;
    }
    target.Path = path;
    struct stat status;
    if (lstat(path.c_str(), &status) != 0) {
      // No file there yet: one is made (or the folder's trouble reported then).
      if (errno == ENOENT) {
        target.Kind = COutputTarget::CKind::Replace;
        return true;
      }
      reason = LastErrorReason();
      return false;
    }
    if (S_ISLNK(status.st_mode)) {
      std::vector<char> link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
      const ssize_t length = readlink(path.c_str(), link.data(), link.size());
      if (length < 0 || static_cast<std::size_t>(length) >= link.size()) {
        reason = length < 0 ? LastErrorReason() : std::strerror(ENAMETOOLONG);
        return false;
      }
      const std::string to(link.data(), static_cast<std::size_t>(length));
      path = to.front() == '/' || path.find('/') == std::string::npos ? to : FolderOf(path) + "/" + to;
      continue;
    }
    if (S_ISDIR(status.st_mode)) {
      target.Kind = COutputTarget::CKind::Folder;
    } else if (S_ISREG(status.st_mode)) {
      target.Kind = COutputTarget::CKind::Replace;
      target.ReadOnly = faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
    } else {
      target.Kind = COutputTarget::CKind::InPlace;
    }
    return true;
  }
  reason = std::strerror(ELOOP);
  return false;
}

std::FILE* OpenDescriptor(int descriptor, std::string& reason) {
  if (descriptor == 1) return stdout;
  const int copy = dup(descriptor);
  std::FILE* const file = copy < 0 ? nullptr : fdopen(copy, "wb");
  if (file == nullptr) {
    reason = LastErrorReason();
    if (copy >= 0) close(copy);
  }
  return file;
}

std::FILE* OpenInPlace(const std::string& path, std::string& reason) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
    // A socket is not opened but connected to.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
      reason = std::strerror(ENAMETOOLONG);
      return nullptr;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    std::FILE* file = nullptr;
    if (socket >= 0 && connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      file = fdopen(socket, "wb");
    }
    if (file == nullptr) {
      reason = LastErrorReason();
      if (socket >= 0) close(socket);
    }
    return file;
  }
  std::FILE* const file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) reason = LastErrorReason();
  return file;
}

std::FILE* CreateFileBeside(const std::string& path, std::string& created, std::string& reason) {
  // The new file's name is the target's own, cut to 200 bytes (at the start
  // of a UTF-8 sequence), and ".tmp-XXXXXX": at most 211 bytes of the 255 a
  // name may hold, whatever the target's length.
  std::string name = NameOf(path);
  if (name.size() > 200) {
    std::size_t keep = 200;
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    name.resize(keep);
  }
  const std::size_t slash = path.find_last_of('/');
  std::string pattern = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name + ".tmp-XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    reason = LastErrorReason();
    return nullptr;
  }
  created = pattern;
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
    reason = LastErrorReason();
    close(descriptor);
    unlink(created.c_str());
  }
  return file;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = LastErrorReason();
  return false;
}

bool RemoveFile(const std::string& path) noexcept { return unlink(path.c_str()) == 0; }

namespace {

bool SameStatus(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Where a file named path that does not exist yet would be made, every
// link followed: its canonical folder and final name. None when the folder
// does not exist, or the name leads elsewhere than to a file to be made.
std::optional<std::string> UnmadeName(const std::string& path) {
  COutputTarget target;
  std::string reason;
  if (!FindOutputTarget(path, target, reason) || target.Kind != COutputTarget::CKind::Replace) return std::nullopt;
  char* const canonical = realpath(FolderOf(target.Path).c_str(), nullptr);
  if (canonical == nullptr) return std::nullopt;
  std::string made(canonical);
  std::free(canonical);
  return made + "/" + NameOf(target.Path);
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
