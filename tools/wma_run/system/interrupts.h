// Interrupts: what ends the program from outside, and the cleanup that
// must run first (removing temporary files). On POSIX, every signal whose
// default action ends the program and that is sent from outside: HUP, INT,
// QUIT, TERM, PIPE, ALRM, VTALRM, PROF, USR1, USR2, XCPU, XFSZ, IO (POLL),
// PWR, STKFLT and the real-time signals, where the system has them; a
// signal ignored when the program started stays ignored, and the faults
// (SEGV, BUS, FPE, ILL, ABRT, TRAP, SYS) keep their default action and any
// handler a sanitizer installs. On Windows, Ctrl-C, Ctrl-Break and the
// console's closing. The build picks interrupts_posix.cpp or
// interrupts_windows.cpp.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_INTERRUPTS_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_INTERRUPTS_H_

// The first call installs a handler that calls cleanup, then ends the
// program as the interrupt would have (death by the signal, with its core
// dump for QUIT, XCPU and XFSZ; STATUS_CONTROL_C_EXIT); later calls do
// nothing. cleanup runs in a signal handler, or on a thread of its own, at
// any moment: it may only call async-signal-safe functions,
// RemoveFileOnInterrupt among them, and must not wait.
void CallOnInterrupt(void (*cleanup)() noexcept);

// Makes the first SIGHUP, SIGINT or SIGTERM (Windows: Ctrl-C, Ctrl-Break,
// the console's closing) call end instead of ending the program, so that a
// run that follows an input may end there as at the end of its input; a
// second one, and every other interrupt, ends the program as above. One
// ignored when the program started stays ignored. end runs as cleanup does
// (a signal handler, or a thread of its own): async-signal-safe calls
// only, no wait. Call it once; before, an interrupt ends the program.
void EndGentlyOnInterrupt(void (*end)() noexcept);

// While one lives, no interrupt's cleanup runs (POSIX: the signals are
// blocked on this thread; Windows: the handler waits), so that a file is
// created and registered, or unregistered and renamed, in one step, and
// two renames are one. Holds nest on one thread: the outermost ends the
// hold, and an interrupt that came meanwhile then ends the program.
// REQUIRES: no other thread of the program takes the signals meanwhile
// (POSIX).
class CInterruptsHeld {
 public:
  CInterruptsHeld() noexcept;
  ~CInterruptsHeld();
  CInterruptsHeld(const CInterruptsHeld&) = delete;
  CInterruptsHeld& operator=(const CInterruptsHeld&) = delete;

 private:
  alignas(8) unsigned char Saved_[128];  // the platform's saved state (a signal mask)
};

// Removes the file whose name is the NUL-terminated UTF-8 text path, with
// async-signal-safe calls only.
void RemoveFileOnInterrupt(const char* path) noexcept;

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_INTERRUPTS_H_
