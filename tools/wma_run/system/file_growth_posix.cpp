#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "tools/wma_run/system/file_growth.h"

#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace {

// The longest wait between two looks at the file.
constexpr int LookEveryMilliseconds = 10;

}  // namespace

CGrowthWatch::CGrowthWatch(const std::string& path) noexcept {
#if defined(__linux__)
  if (path.empty()) return;
  Notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (Notify_ >= 0 && inotify_add_watch(Notify_, path.c_str(), IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE) < 0) {
    close(Notify_);
    Notify_ = -1;
  }
#else
  static_cast<void>(path);
#endif
}

CGrowthWatch::~CGrowthWatch() {
  if (Notify_ >= 0) close(Notify_);
}

void CGrowthWatch::Wait(const CReadStop& stop) noexcept {
  if (stop.Stopped()) return;
  pollfd watched[2] = {{stop.WakeDescriptor(), POLLIN, 0}, {Notify_, POLLIN, 0}};
  // A negative descriptor is left out by poll.
  poll(watched, 2, LookEveryMilliseconds);
  if (Notify_ >= 0 && (watched[1].revents & POLLIN) != 0) {
    // The events only wake the wait; what changed is read from the file.
    char events[4096];
    while (read(Notify_, events, sizeof events) > 0) {
    }
  }
}
