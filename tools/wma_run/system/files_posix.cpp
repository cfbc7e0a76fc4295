#include <fcntl.h>
#include <limits.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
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

bool IsRegularFile(std::FILE* file) noexcept {
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

std::uint64_t UnreadFileStart(std::FILE* file) noexcept {
  const off_t at = lseek(fileno(file), 0, SEEK_CUR);
  return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

bool ReadFileAt(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got,
                std::string& reason) {
  for (;;) {
    const ssize_t count = pread(fileno(file), buffer, size, static_cast<off_t>(offset));
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return true;
    }
    if (errno != EINTR) break;
  }
  reason = LastErrorReason();
  return false;
}

void PreferLargePages(void* data, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
  // Only the whole large pages inside the block; the system takes no other.
  constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + Large - 1) & ~(Large - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(Large - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void ReturnLargeBlocksWhenFreed() noexcept {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

bool AddressSpaceIsLimited() noexcept {
  const auto limited = [](int resource) {
    rlimit limit;
    return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  };
  return limited(RLIMIT_AS) || limited(RLIMIT_DATA);
}

void BoundWhatThreadsReserve() noexcept {
  if (!AddressSpaceIsLimited()) return;
#ifdef M_ARENA_MAX
  mallopt(M_ARENA_MAX, 1);
#endif
#if defined(__GLIBC__)
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return;
  if (pthread_attr_setstacksize(&attributes, std::size_t{128} << 10) == 0) pthread_setattr_default_np(&attributes);
  pthread_attr_destroy(&attributes);
#endif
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

// path with every link followed and every "." and ".." resolved; none when
// it does not exist.
std::optional<std::string> CanonicalPath(const std::string& path) {
  char* const canonical = realpath(path.c_str(), nullptr);
  if (canonical == nullptr) return std::nullopt;
  std::string resolved(canonical);
  std::free(canonical);
  return resolved;
}

// The kernel's folders of this process's open descriptors, by their
// canonical names (on Linux /dev/fd and /proc/self/fd lead to
// /proc/PID/fd, /proc/thread-self/fd to /proc/PID/task/TID/fd); those
// this system lacks are left out.
std::vector<std::string> DescriptorFolders() {
  std::vector<std::string> folders;
  for (const char* folder : {"/proc/self/fd", "/proc/thread-self/fd", "/dev/fd"}) {
    if (std::optional<std::string> canonical = CanonicalPath(folder)) folders.push_back(std::move(*canonical));
  }
  return folders;
}

// What path, not followed past its last part, is in the descriptor folders.
enum class CDescriptorEntry {
  None,    // not a name in one of them
  Open,    // an entry there: a descriptor open now, stored in descriptor
  Closed,  // a name of digits there that is no entry (a closed descriptor, or digits with a leading zero)
};

CDescriptorEntry DescriptorEntry(const std::string& path, const std::vector<std::string>& folders, int& descriptor) {
  const std::string name = NameOf(path);
  if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != std::string::npos) {
    return CDescriptorEntry::None;
  }
  const std::optional<std::string> folder = CanonicalPath(FolderOf(path));
  if (!folder || std::find(folders.begin(), folders.end(), *folder) == folders.end()) return CDescriptorEntry::None;
  // The kernel lists each open descriptor under its number without leading
  // zeros; any other spelling finds no entry.
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return CDescriptorEntry::Closed;
  descriptor = std::stoi(name);
  return CDescriptorEntry::Open;
}

// True when a sticky folder keeps the file at path, of status, from being
// replaced by this process: the file and the folder are other users', and
// the process is not root, who may replace any file.
bool KeptBySticky(const std::string& path, const struct stat& status) {
  struct stat folder;
  const uid_t user = geteuid();
  return user != 0 && status.st_uid != user && stat(FolderOf(path).c_str(), &folder) == 0 &&
         (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != user;
}

}  // namespace

bool FindOutputTarget(const std::string& name, COutputTarget& target, std::string& reason) {
  const std::vector<std::string> descriptorFolders = DescriptorFolders();
  std::string path = name;
  for (int links = 0; links <= 40; ++links) {
    // A descriptor's entry is itself a link, to what the descriptor is open
    // on: it is known before the link is followed.
    switch (DescriptorEntry(path, descriptorFolders, target.Descriptor)) {
      case CDescriptorEntry::Open:
        target.Kind = COutputTarget::CKind::Descriptor;
        return true;
      case CDescriptorEntry::Closed:
        reason = std::strerror(EBADF);
        return false;
      case CDescriptorEntry::None:
        break;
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
      if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES) {
        target.Kept = COutputTarget::CKept::ReadOnly;
      } else if (KeptBySticky(path, status)) {
        target.Kept = COutputTarget::CKept::OthersInSticky;
      }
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

namespace {

// Gives the file open at descriptor the owner and group of the file of
// status where this process may: root gives both; a user may give no file
// away (EPERM), but may give it a group of the user's own, and else it
// stays the user's, as any file the user makes. True when the group, at
// least, is the old file's.
bool KeepOwner(int descriptor, const struct stat& status) {
  // A folder's set-group-ID bit gives a new file the folder's group.
  struct stat made;
  if (fstat(descriptor, &made) == 0 && made.st_uid == status.st_uid && made.st_gid == status.st_gid) return true;
  if (fchown(descriptor, status.st_uid, status.st_gid) == 0) return true;
  return errno == EPERM && fchown(descriptor, static_cast<uid_t>(-1), status.st_gid) == 0;
}

}  // namespace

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
  // mkstemp makes a file of this process's that only its owner may read;
  // the table gets the owner, group and permissions of the file it
  // replaces, or those a new file gets. The mode is set last, as a change
  // of owner clears the set-ID bits.
  struct stat status;
  mode_t mode = 0;
  if (stat(path.c_str(), &status) == 0) {
    KeepOwner(descriptor, status);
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
  const std::optional<std::string> folder = CanonicalPath(FolderOf(target.Path));
  if (!folder) return std::nullopt;
  return *folder + "/" + NameOf(target.Path);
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

bool IsNullDevice(const std::string& path) {
  struct stat named, null;
  return stat(path.c_str(), &named) == 0 && S_ISCHR(named.st_mode) && stat("/dev/null", &null) == 0 &&
         S_ISCHR(null.st_mode) && named.st_rdev == null.st_rdev;
}

bool NamesStandardOutput(const std::string& path) {
  struct stat output, named;
  return fstat(STDOUT_FILENO, &output) == 0 && stat(path.c_str(), &named) == 0 && SameStatus(output, named);
}
