#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <io.h>

#include "platform/windows_text.h"
#include "tools/wma_run/system/pipe_reads.h"

// Windows offers no wait on an anonymous pipe beside another handle: a
// stoppable read looks at the pipe until bytes have come or it is stopped.
// A pipe that cannot be looked at (under Wine, a pipe of the host system
// handed over as standard input) is read as it comes, unstopped: a stop
// then takes effect once the next bytes, or the end, have come.
CReadStop::CReadStop() = default;
CReadStop::~CReadStop() = default;
void CReadStop::Stop() noexcept { Stopped_ = true; }
void CReadStop::Reset() noexcept { Stopped_ = false; }

CReadResult ReadAsItComes(std::FILE* file, char* buffer, std::size_t size, const CReadStop* stop, std::size_t& got,
                          std::string& reason) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  DWORD wanted = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
  if (stop != nullptr && GetFileType(handle) == FILE_TYPE_PIPE) {
    for (;;) {
      if (stop->Stopped()) return CReadResult::Stopped;
      DWORD waiting = 0;
      if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr)) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE) return CReadResult::End;
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) break;
        reason = SystemErrorText(error);
        return CReadResult::Failed;
      }
      if (waiting > 0) {
        if (waiting < wanted) wanted = waiting;
        break;
      }
      Sleep(1);
    }
  } else if (stop != nullptr && stop->Stopped()) {
    return CReadResult::Stopped;
  }
  DWORD count = 0;
  if (!ReadFile(handle, buffer, wanted, &count, nullptr)) {
    const DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return CReadResult::End;
    reason = SystemErrorText(error);
    return CReadResult::Failed;
  }
  if (count == 0) return CReadResult::End;
  got = count;
  return CReadResult::Bytes;
}
