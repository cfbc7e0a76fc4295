// Thread-safe initialisation of function-local statics, as Microsoft's ABI
// has the compiler emit it: each static has a guard word, and each thread a
// copy of the epoch of the last initialisation it has seen. A thread that
// finds the guard newer than its epoch calls _Init_thread_header, which
// either makes it the one to initialise (the guard becomes -1), or waits for
// the one that is, then brings the thread's epoch up to date.
#include <limits.h>
#include <windows.h>

namespace {
constexpr int Uninitialized = 0;
constexpr int BeingInitialized = -1;

SRWLOCK Lock = SRWLOCK_INIT;
CONDITION_VARIABLE Initialized = CONDITION_VARIABLE_INIT;
}  // namespace

extern "C" {

int _Init_global_epoch = INT_MIN;
__declspec(thread) int _Init_thread_epoch = INT_MIN;

void __cdecl _Init_thread_header(int* const guard) noexcept {
  AcquireSRWLockExclusive(&Lock);
  if (*guard == Uninitialized) {
    *guard = BeingInitialized;
  } else {
    while (*guard == BeingInitialized) {
      SleepConditionVariableSRW(&Initialized, &Lock, INFINITE, 0);
      // The initialiser threw: this thread tries in its place.
      if (*guard == Uninitialized) {
        *guard = BeingInitialized;
        ReleaseSRWLockExclusive(&Lock);
        return;
      }
    }
    _Init_thread_epoch = _Init_global_epoch;
  }
  ReleaseSRWLockExclusive(&Lock);
}

void __cdecl _Init_thread_abort(int* const guard) noexcept {
  AcquireSRWLockExclusive(&Lock);
  *guard = Uninitialized;
  ReleaseSRWLockExclusive(&Lock);
  WakeAllConditionVariable(&Initialized);
}

void __cdecl _Init_thread_footer(int* const guard) noexcept {
  AcquireSRWLockExclusive(&Lock);
  ++_Init_global_epoch;
  *guard = _Init_global_epoch;
  _Init_thread_epoch = _Init_global_epoch;
  ReleaseSRWLockExclusive(&Lock);
  WakeAllConditionVariable(&Initialized);
}

}  // extern "C"
