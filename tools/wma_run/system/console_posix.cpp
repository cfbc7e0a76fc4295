/*
 * Answers the console questions with plain POSIX calls: arguments and messages pass through as the
 * bytes they are, and isatty decides what is a terminal.
 */
#include "tools/wma_run/system/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// POSIX streams carry bytes unchanged.
void UseBinaryStandardStreams() {}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void WriteMessage(std::FILE* stream, const std::string& message) {
  std::fwrite(message.data(), 1, message.size(), stream);
  std::fflush(stream);
}

bool FillClosedStandardDescriptors() noexcept {
  bool outputClosed = false;
  // The order matters: going upwards, every lower descriptor is already open or has been tried
  // when open picks the lowest free number.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) >= 0) continue;
    // open takes the lowest free number: this one.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != descriptor) close(opened);
    // Set even when the null device could not be opened: it records how standard output was found,
    // not whether it was filled.
    if (descriptor == 1) outputClosed = true;
  }
  return outputClosed;
}

bool DescriptorIsTerminal(int descriptor) noexcept { return isatty(descriptor) != 0; }

bool PathIsTerminal(const std::string& path) noexcept {
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  // Without becoming the terminal's controller, and without waiting on it.
  const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool terminal = isatty(descriptor) != 0;
  close(descriptor);
  return terminal;
}
