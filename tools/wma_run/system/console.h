// Standard streams as byte streams, the command line and messages in
// UTF-8, and which outputs are terminals (a person reads those): on
// Windows the C runtime would turn "\n" into "\r\n" on output (the table
// must carry the same bytes on every platform), and would pass the command
// line and messages through the ANSI code page. The build picks
// console_posix.cpp or console_windows.cpp.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_CONSOLE_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_CONSOLE_H_

#include <cstdio>
#include <string>
#include <vector>

// Puts standard input and output in binary mode. Call before any I/O.
void UseBinaryStandardStreams();

// The program's arguments in UTF-8, the program's name first: argv as it
// is on POSIX; on Windows the UTF-16 command line, converted once.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Writes message, UTF-8 text, to stream: as UTF-8 bytes, or as UTF-16 to a
// Windows console, which shows those.
void WriteMessage(std::FILE* stream, const std::string& message);

// Opens the null device on each of standard input, output and error that
// is closed, so that no file the program opens later takes its number and
// gets what was meant for it. True when standard output was closed.
// Call before any file is opened. On Windows, does nothing: false.
bool FillClosedStandardDescriptors() noexcept;

// True when descriptor (2 for standard error) is open on a terminal; on
// Windows, on the console (a process has one at most).
bool DescriptorIsTerminal(int descriptor) noexcept;

// True when path names a terminal (on Windows, the console). Only a
// character device, which a run writes in place anyway, is opened to find
// out, and closed at once: no FIFO, socket or file notices the question.
bool PathIsTerminal(const std::string& path) noexcept;

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_CONSOLE_H_
