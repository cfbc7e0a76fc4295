#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/wma_run/system/pipe_reads.h"

CReadStop::CReadStop() {
  if (pipe(Wake_) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  for (const int end : Wake_) {
    fcntl(end, F_SETFD, FD_CLOEXEC);
    fcntl(end, F_SETFL, O_NONBLOCK);
  }
}

CReadStop::~CReadStop() {
  close(Wake_[0]);
  close(Wake_[1]);
}

void CReadStop::Stop() noexcept {
  Stopped_ = true;
  const char byte = 1;
  // A full wake pipe already wakes every waiting read.
  [[maybe_unused]] const ssize_t written = write(Wake_[1], &byte, 1);
}

void CReadStop::Reset() noexcept {
  char bytes[64];
  while (read(Wake_[0], bytes, sizeof bytes) > 0) {
  }
  Stopped_ = false;
}

CReadResult ReadAsItComes(std::FILE* file, char* buffer, std::size_t size, const CReadStop* stop, std::size_t& got,
                          std::string& reason) {
  const int descriptor = fileno(file);
  for (;;) {
    if (stop != nullptr) {
      if (stop->Stopped()) return CReadResult::Stopped;
      pollfd watched[2] = {{descriptor, POLLIN, 0}, {stop->WakeDescriptor(), POLLIN, 0}};
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        reason = std::strerror(errno);
        return CReadResult::Failed;
      }
      if (stop->Stopped()) return CReadResult::Stopped;
      // POLLHUP with bytes still in the pipe is POLLIN too; the read tells.
      if (watched[0].revents == 0) continue;
    }
    const ssize_t count = read(descriptor, buffer, size);
    if (count > 0) {
      got = static_cast<std::size_t>(count);
      return CReadResult::Bytes;
    }
    if (count == 0) return CReadResult::End;
    if (errno == EINTR) continue;
    // A descriptor left non-blocking by whoever handed it over.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd input = {descriptor, POLLIN, 0};
      if (stop == nullptr) poll(&input, 1, -1);
      continue;
    }
    reason = std::strerror(errno);
    return CReadResult::Failed;
  }
}
