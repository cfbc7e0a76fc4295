#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "tools/wma_run/system/interrupts.h"

namespace {

// The signals of fixed number that end the program by default and come
// from outside; the real-time signals, numbered at run time, join them in
// InterruptSet. A write to a closed pipe raises SIGPIPE on the writing
// thread: handled, it still ends the program, quietly, as the default does.
constexpr int FixedInterrupts[] = {
    SIGHUP,    SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

void (*InterruptCleanup)() noexcept = nullptr;
void (*GentleEnd)() noexcept = nullptr;
// Set by the handler alone, with every interrupt blocked while it runs.
volatile sig_atomic_t GentleEndUsed = 0;
bool HandlerInstalled = false;

extern "C" void OnInterrupt(int signal) {
  if (GentleEnd != nullptr && GentleEndUsed == 0 && (signal == SIGHUP || signal == SIGINT || signal == SIGTERM)) {
    GentleEndUsed = 1;
    GentleEnd();
    return;
  }
  if (InterruptCleanup != nullptr) InterruptCleanup();
  // The signal is blocked while its handler runs: raised again under its
  // default action, it ends the program (with a core dump where that is
  // the default) once the handler returns.
  ::signal(signal, SIG_DFL);
  raise(signal);
}

sigset_t InterruptSet() noexcept {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : FixedInterrupts) sigaddset(&set, signal);
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&set, signal);
#endif
  return set;
}

// Puts OnInterrupt in place, once, for every interrupt not ignored.
void InstallHandler() {
  if (HandlerInstalled) return;
  HandlerInstalled = true;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = OnInterrupt;
  // A signal that ends a run gently returns to the run, whose writes must
  // not fail with EINTR for it.
  action.sa_flags = SA_RESTART;
  // No cleanup is interrupted by another signal's.
  action.sa_mask = InterruptSet();
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&action.sa_mask, signal) != 1) continue;
    struct sigaction before;
    // A signal ignored from the start (nohup) stays ignored.
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

void CallOnInterrupt(void (*cleanup)() noexcept) {
  if (InterruptCleanup != nullptr) return;
  InterruptCleanup = cleanup;
  InstallHandler();
}

void EndGentlyOnInterrupt(void (*end)() noexcept) {
  GentleEnd = end;
  InstallHandler();
}

static_assert(sizeof(sigset_t) <= 128, "CInterruptsHeld::Saved_ holds a signal mask");

CInterruptsHeld::CInterruptsHeld() noexcept {
  const sigset_t set = InterruptSet();
  pthread_sigmask(SIG_BLOCK, &set, new (Saved_) sigset_t);
}

CInterruptsHeld::~CInterruptsHeld() {
  pthread_sigmask(SIG_SETMASK, std::launder(reinterpret_cast<const sigset_t*>(Saved_)), nullptr);
}

void RemoveFileOnInterrupt(const char* path) noexcept { unlink(path); }
