// Standard streams as byte streams: on Windows the C runtime would turn
// "\n" into "\r\n" on output, and the table must carry the same bytes on
// every platform. The build picks console_posix.cpp or console_windows.cpp.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_CONSOLE_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_CONSOLE_H_

// Puts standard input and output in binary mode. Call before any I/O.
void UseBinaryStandardStreams();

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_CONSOLE_H_
