#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows_text.h"
#include "tools/wma_run/system/files.h"

namespace {

std::size_t NameStart(const std::string& path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string::npos ? 0 : separator + 1;
}

}  // namespace

std::string LastErrorReason() { return std::strerror(errno); }

std::string FolderOf(const std::string& path) {
  const std::size_t start = NameStart(path);
  if (start == 0) return ".";
  return start == 1 ? path.substr(0, 1) : path.substr(0, start - 1);
}

std::FILE* OpenForReading(const std::string& path, std::string& reason) {
  std::FILE* const file = _wfopen(WideText(path).c_str(), L"rb");
  if (file == nullptr) reason = LastErrorReason();
  return file;
}

std::uint64_t RegularFileSize(std::FILE* file) noexcept {
  struct _stati64 status;
  if (_fstati64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

bool IsRegularFile(std::FILE* file) noexcept {
  struct _stati64 status;
  return _fstati64(_fileno(file), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

std::uint64_t UnreadFileStart(std::FILE* file) noexcept {
  const __int64 at = _telli64(_fileno(file));
  return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

bool ReadFileAt(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got,
                std::string& reason) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  // An offset in the OVERLAPPED makes ReadFile read there; the system
  // keeps reads on one handle apart.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD count = 0;
  const DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (!ReadFile(handle, buffer, wanted, &count, &at)) {
    const DWORD error = GetLastError();
    if (error != ERROR_HANDLE_EOF) {
      reason = SystemErrorText(error);
      return false;
    }
  }
  got = count;
  return true;
}

// The Windows heap gives large blocks back by itself.
void ReturnLargeBlocksWhenFreed() noexcept {}

// Large pages on Windows need a privilege a user rarely holds.
void PreferLargePages(void*, std::size_t) noexcept {}

// A Windows process has no limit of its address space to keep to.
bool AddressSpaceIsLimited() noexcept { return false; }
void BoundWhatThreadsReserve() noexcept {}

// Windows pipes keep the size they were made with.
void WidenPipe(std::FILE*) noexcept {}

bool FindOutputTarget(const std::string& name, COutputTarget& target, std::string& reason) {
  const std::wstring wide = WideText(name);
  target.Path = name;
  const HANDLE handle = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // No file there yet: one is made (or the folder's trouble reported then).
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      target.Kind = COutputTarget::CKind::Replace;
      return true;
    }
    reason = SystemErrorText(error);
    return false;
  }
  // NUL, CON, COM1, a named pipe: devices, written in place.
  const DWORD type = GetFileType(handle);
  BY_HANDLE_FILE_INFORMATION information{};
  if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
    target.Kind = COutputTarget::CKind::InPlace;
  } else if (GetFileInformationByHandle(handle, &information) &&
             (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    target.Kind = COutputTarget::CKind::Folder;
  } else {
    target.Kind = COutputTarget::CKind::Replace;
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) target.Kept = COutputTarget::CKept::ReadOnly;
    // A symbolic link is replaced at its final target, and stays a link.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      std::vector<wchar_t> final(32768);
      const DWORD length = GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
      if (length > 0 && length < final.size()) target.Path = Utf8Text({final.data(), length});
    }
  }
  CloseHandle(handle);
  return true;
}

std::FILE* OpenDescriptor(int descriptor, std::string& reason) {
  if (descriptor == 1) return stdout;
  const int copy = _dup(descriptor);
  std::FILE* const file = copy < 0 ? nullptr : _fdopen(copy, "wb");
  if (file == nullptr) {
    reason = LastErrorReason();
    if (copy >= 0) _close(copy);
  }
  return file;
}

std::FILE* OpenInPlace(const std::string& path, std::string& reason) {
  std::FILE* const file = _wfopen(WideText(path).c_str(), L"wb");
  if (file == nullptr) reason = LastErrorReason();
  return file;
}

std::FILE* CreateFileBeside(const std::string& path, std::string& created, std::string& reason) {
  // The target's own name cut to 200 bytes (at the start of a UTF-8
  // sequence) and ".tmp-PID-N": well inside the 255 characters a name may
  // hold, whatever the target's length.
  const std::size_t start = NameStart(path);
  std::size_t keep = path.size() - start;
  if (keep > 200) {
    keep = 200;
    while (keep > 0 && (static_cast<unsigned char>(path[start + keep]) & 0xC0) == 0x80) --keep;
  }
  const std::string stem = path.substr(0, start + keep) + ".tmp-" + std::to_string(_getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = stem + std::to_string(attempt);
    // Shared for deletion, so that an interrupt can remove it while it is open.
    const HANDLE handle = CreateFileW(WideText(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      reason = SystemErrorText(error);
      return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* const file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    if (file == nullptr) {
      reason = LastErrorReason();
      if (descriptor >= 0) {
        _close(descriptor);
      } else {
        CloseHandle(handle);
      }
      DeleteFileW(WideText(name).c_str());
      return nullptr;
    }
    created = name;
    return file;
  }
  reason = SystemErrorText(ERROR_FILE_EXISTS);
  return nullptr;
}

bool RenameOver(const std::string& from, const std::string& to, std::string& reason) {
  if (MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  reason = SystemErrorText(GetLastError());
  return false;
}

bool RemoveFile(const std::string& path) noexcept { return DeleteFileW(WideText(path).c_str()) != 0; }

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
std::optional<CFileIdentity> IdentityOf(const std::wstring& path) {
  // No access asked for, and every kind of sharing: any file can be asked
  // who it is. Folders open only with backup semantics.
  const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<CFileIdentity> identity = IdentityOf(handle);
  CloseHandle(handle);
  return identity;
}

// Where a file named path that does not exist yet would be made: the
// identity of its folder and its final name.
struct CUnmadeName {
  CFileIdentity Folder;
  std::wstring Name;
};

std::optional<CUnmadeName> UnmadeName(const std::string& path) {
  const std::wstring wide = WideText(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::nullopt;
  std::vector<wchar_t> full(size);
  wchar_t* name = nullptr;
  if (GetFullPathNameW(wide.c_str(), size, full.data(), &name) == 0 || name == nullptr) return std::nullopt;
  const std::optional<CFileIdentity> folder =
      IdentityOf(std::wstring(full.data(), static_cast<std::size_t>(name - full.data())));
  if (!folder) return std::nullopt;
  return CUnmadeName{*folder, std::wstring(name)};
}

}  // namespace

bool NamesSameFile(const std::string& first, const std::string& second) {
  const std::optional<CFileIdentity> a = IdentityOf(WideText(first));
  const std::optional<CFileIdentity> b = IdentityOf(WideText(second));
  if (a || b) return a && b && *a == *b;
  if (first == second) return true;
  const std::optional<CUnmadeName> madeFirst = UnmadeName(first);
  const std::optional<CUnmadeName> madeSecond = UnmadeName(second);
  // File names on Windows are one whatever their case.
  return madeFirst && madeSecond && madeFirst->Folder == madeSecond->Folder &&
         CompareStringOrdinal(madeFirst->Name.data(), static_cast<int>(madeFirst->Name.size()), madeSecond->Name.data(),
                              static_cast<int>(madeSecond->Name.size()), TRUE) == CSTR_EQUAL;
}

bool IsNullDevice(const std::string& path) {
  // The system reads a device's name in any folder, case or suffix as
  // \\.\NAME; what that name stands for says whether it is the Null device.
  const std::wstring wide = WideText(path);
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::vector<wchar_t> full(size);
  if (GetFullPathNameW(wide.c_str(), size, full.data(), nullptr) == 0) return false;
  const std::wstring device(full.data());
  if (device.compare(0, 4, L"\\\\.\\") != 0 || device.size() == 4) return false;
  wchar_t target[512];
  if (QueryDosDeviceW(device.c_str() + 4, target, 512) == 0) return false;
  return CompareStringOrdinal(target, -1, L"\\Device\\Null", -1, TRUE) == CSTR_EQUAL;
}

bool NamesStandardOutput(const std::string& path) {
  const std::optional<CFileIdentity> output = IdentityOf(GetStdHandle(STD_OUTPUT_HANDLE));
  return output && output == IdentityOf(WideText(path));
}
