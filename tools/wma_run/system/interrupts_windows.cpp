#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>

#include "tools/wma_run/system/interrupts.h"

namespace {

void (*InterruptCleanup)() noexcept = nullptr;
void (*GentleEnd)() noexcept = nullptr;
std::atomic<bool> GentleEndUsed{false};
std::atomic<bool> HandlerInstalled{false};
// Held by the outermost CInterruptsHeld and by the handler while it cleans
// up. The thread holding it and the depth of its holds let holds nest; the
// depth is touched only by that thread.
SRWLOCK InterruptLock = SRWLOCK_INIT;
std::atomic<DWORD> HoldingThread{0};
unsigned HoldDepth = 0;

BOOL WINAPI OnInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  if (GentleEnd != nullptr && !GentleEndUsed.exchange(true)) {
    GentleEnd();
    return TRUE;  // handled: the program goes on to its end
  }
  AcquireSRWLockExclusive(&InterruptLock);
  if (InterruptCleanup != nullptr) InterruptCleanup();
  ReleaseSRWLockExclusive(&InterruptLock);
  // The next handler, the system's, ends the program with STATUS_CONTROL_C_EXIT.
  return FALSE;
}

}  // namespace

void CallOnInterrupt(void (*cleanup)() noexcept) {
  if (InterruptCleanup != nullptr) return;
  InterruptCleanup = cleanup;
  if (!HandlerInstalled.exchange(true)) SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

void EndGentlyOnInterrupt(void (*end)() noexcept) {
  GentleEnd = end;
  if (!HandlerInstalled.exchange(true)) SetConsoleCtrlHandler(OnInterrupt, TRUE);
}

// The lock is all the state: Saved_ holds nothing here.
CInterruptsHeld::CInterruptsHeld() noexcept : Saved_{} {
  static_cast<void>(Saved_);
  const DWORD self = GetCurrentThreadId();
  if (HoldingThread.load(std::memory_order_relaxed) != self) {
    AcquireSRWLockExclusive(&InterruptLock);
    HoldingThread.store(self, std::memory_order_relaxed);
  }
  ++HoldDepth;
}

CInterruptsHeld::~CInterruptsHeld() {
  if (--HoldDepth > 0) return;
  HoldingThread.store(0, std::memory_order_relaxed);
  ReleaseSRWLockExclusive(&InterruptLock);
}

void RemoveFileOnInterrupt(const char* path) noexcept {
  // The handler runs on a thread of its own: no signal-safety rules, but
  // no allocation either, so the name is converted on the stack.
  wchar_t wide[4096];
  if (MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, 4096) > 0) DeleteFileW(wide);
}
