#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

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

namespace {

// A file's identity: its volume and its index there, whatever name, case
// or link leads to it.
struct CFileIdentity {
  DWORD Volume;
  DWORD IndexHigh;
  DWORD IndexLow;
  bool operator==(const CFileIdentity& other) const {
    return Volume == other.Volume && IndexHigh == other.IndexHigh && IndexLow == other.IndexLow;
  }
};

std::optional<CFileIdentity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  return CFileIdentity{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

// The identity of the file or folder path names, none when there is none.
std::optional<CFileIdentity> IdentityOf(const std::string& path) {
  // No access asked for, and every kind of sharing: any file can be asked
  // who it is. Folders open only with backup semantics.
  const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<CFileIdentity> identity = IdentityOf(handle);
  CloseHandle(handle);
  return identity;
}

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// Where a file named path that does not exist would be made: the identity
// of its folder and its final name.
struct CUnmadeName {
  CFileIdentity Folder;
  std::wstring Name;
};

std::optional<CUnmadeName> UnmadeName(const std::string& path) {
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::vector<char> full(size);
  char* name = nullptr;
  if (GetFullPathNameA(path.c_str(), size, full.data(), &name) == 0 || name == nullptr) return std::nullopt;
  const std::string folder(full.data(), static_cast<std::size_t>(name - full.data()));
  const std::optional<CFileIdentity> identity = IdentityOf(folder);
  if (!identity) return std::nullopt;
  return CUnmadeName{*identity, Wide(name)};
}

}  // namespace

bool NamesSameFile(const std::string& first, const std::string& second) {
  const std::optional<CFileIdentity> a = IdentityOf(first);
  const std::optional<CFileIdentity> b = IdentityOf(second);
  if (a || b) return a && b && *a == *b;
  if (first == second) return true;
  const std::optional<CUnmadeName> madeFirst = UnmadeName(first);
  const std::optional<CUnmadeName> madeSecond = UnmadeName(second);
  // File names on Windows are one whatever their case.
  return madeFirst && madeSecond && madeFirst->Folder == madeSecond->Folder &&
         CompareStringOrdinal(madeFirst->Name.data(), static_cast<int>(madeFirst->Name.size()), madeSecond->Name.data(),
                              static_cast<int>(madeSecond->Name.size()), TRUE) == CSTR_EQUAL;
}

bool NamesStandardOutput(const std::string& path) {
  const std::optional<CFileIdentity> output = IdentityOf(GetStdHandle(STD_OUTPUT_HANDLE));
  return output && output == IdentityOf(path);
}

bool IsTerminal(std::FILE* file) noexcept { return _isatty(_fileno(file)) != 0; }
