// The few file operations the runner needs beyond standard C: the size of
// an open file, a wider pipe, a new file beside another, replacing one
// file by another in one step, and telling whether two names are one file. The build picks files_posix.cpp or
// files_windows.cpp.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_FILES_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_FILES_H_

#include <cstdint>
#include <cstdio>
#include <string>

// The size of file when it is a regular file, else 0 (a pipe, a terminal).
std::uint64_t RegularFileSize(std::FILE* file) noexcept;

// Asks for a larger buffer when file is a pipe, where the system allows
// it; does nothing otherwise.
void WidenPipe(std::FILE* file) noexcept;

// True when path names something that exists and is not a regular file (a
// device such as /dev/null, a pipe): written in place, never replaced.
bool IsSpecialFile(const std::string& path) noexcept;

// Creates a new, empty file in the folder of path, under a name no other
// file has, opened for writing bytes; stores its name in created. Null when
// no file can be created there.
std::FILE* CreateFileBeside(const std::string& path, std::string& created);

// Renames from to to, replacing any file named to in one step. False when
// that fails.
bool RenameOver(const std::string& from, const std::string& to) noexcept;

// True when first and second name one file, so that writing both would
// lose one: for names that exist, the same file after links (the same
// device and inode; the same volume and file index on Windows, whatever
// the case of the names), so hard links count; for names that do not
// exist yet, the same final name in the same folder after links (on
// Windows, names that differ only in case are one).
bool NamesSameFile(const std::string& first, const std::string& second);

// True when path names the file that standard output writes to
// (/dev/stdout, or the file standard output was redirected to).
bool NamesStandardOutput(const std::string& path);

// True when file is a terminal (a console).
bool IsTerminal(std::FILE* file) noexcept;

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_FILES_H_
