#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include "platform/windows_text.h"
#include "tools/wma_run/system/console.h"

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}

// The arguments of a command line as the C runtime splits them: blanks
// separate arguments outside quotes; 2n backslashes before a quote are n
// backslashes and the quote opens or closes, 2n + 1 are n and a quote of
// the text; "" inside quotes is a quote. The program's name ends at the
// first blank, or at its closing quote, and takes no escapes.
std::vector<std::string> CommandLineArguments(int, char**) {
  const wchar_t* p = GetCommandLineW();
  std::vector<std::string> arguments;
  std::wstring argument;
  if (*p == L'"') {
    for (++p; *p != L'\0' && *p != L'"'; ++p) argument += *p;
    if (*p == L'"') ++p;
  } else {
    for (; *p != L'\0' && *p != L' ' && *p != L'\t'; ++p) argument += *p;
  }
  arguments.push_back(Utf8Text(argument));
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (*p == L'\0') break;
    argument.clear();
    bool quoted = false;
    for (; *p != L'\0' && (quoted || (*p != L' ' && *p != L'\t')); ++p) {
      std::size_t backslashes = 0;
      while (*p == L'\\') {
        ++backslashes;
        ++p;
      }
      if (*p == L'"') {
        argument.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          argument += L'"';
        } else if (quoted && p[1] == L'"') {
          argument += L'"';
          ++p;
        } else {
          quoted = !quoted;
        }
      } else {
        argument.append(backslashes, L'\\');
        if (*p == L'\0') break;
        if (!quoted && (*p == L' ' || *p == L'\t')) break;
        argument += *p;
      }
    }
    arguments.push_back(Utf8Text(argument));
  }
  return arguments;
}

void WriteMessage(std::FILE* stream, const std::string& message) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
    std::fflush(stream);
    const std::wstring wide = WideText(message);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(message.data(), 1, message.size(), stream);
  std::fflush(stream);
}

bool FillClosedStandardDescriptors() noexcept { return false; }

bool DescriptorIsTerminal(int descriptor) noexcept {
  // _isatty holds for every character device, NUL too; only the console
  // has a console mode.
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), &mode) != 0;
}

bool PathIsTerminal(const std::string& path) noexcept {
  try {
    const std::wstring wide = WideText(path);
    const DWORD sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE probe = CreateFileW(wide.c_str(), 0, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return false;
    const bool device = GetFileType(probe) == FILE_TYPE_CHAR;
    CloseHandle(probe);
    if (!device) return false;
    // A console's mode is read through a handle that may read and write.
    const HANDLE handle =
        CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    const bool console = GetConsoleMode(handle, &mode) != 0;
    CloseHandle(handle);
    return console;
  } catch (...) {  // no memory for the wide name
    return false;
  }
}
