// The file operations the runner needs beyond standard C, for file names in
// UTF-8 on every platform (Windows takes them through its wide-character
// API): opening, the size of an open file, reading it at an offset, a wider pipe, where a name for
// writing leads, whether two names are one file, a new file beside
// another, and replacing one file by another in one step (interrupts.h
// removes files when the program is interrupted). The build picks
// files_posix.cpp or files_windows.cpp.
//
// Functions that fail store the system's reason in the reason they are
// given ("Permission denied"), for the caller's message.
#ifndef WMA_TOOLS_WMA_RUN_SYSTEM_FILES_H_
#define WMA_TOOLS_WMA_RUN_SYSTEM_FILES_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The reason the system gave for the last failed call of the C library on
// this thread (errno's text).
std::string LastErrorReason();

// The file at path opened for reading bytes; null, with reason, when it
// cannot be opened.
std::FILE* OpenForReading(const std::string& path, std::string& reason);

// The size of file when it is a regular file, else 0 (a pipe, a terminal).
std::uint64_t RegularFileSize(std::FILE* file) noexcept;

// True when file is a regular file, whose bytes stay where they are (an
// empty one too), not a pipe, FIFO, socket, terminal or device.
bool IsRegularFile(std::FILE* file) noexcept;

// Where the next byte of file would be read when nothing has been read
// through it yet (standard input may be handed over part-way); 0 when that
// cannot be told.
std::uint64_t UnreadFileStart(std::FILE* file) noexcept;

// Copies up to size bytes of the regular file at offset into buffer, past
// the stream's buffer and without moving its position, and stores how many
// in got (0 at the end). Safe to call from several threads at once on one
// file. False, with reason, when the bytes cannot be read.
bool ReadFileAt(std::FILE* file, std::uint64_t offset, char* buffer, std::size_t size, std::size_t& got,
                std::string& reason);

// Asks the system to back the memory at data, bytes long, with large pages
// where it can, so that filling it takes a page fault for each 2 MiB rather
// than each 4 KiB; does nothing where that is not offered. A hint: the
// memory stays what it was.
void PreferLargePages(void* data, std::size_t bytes) noexcept;

// Makes every allocation of 128 KiB or more a mapping of its own, given
// back to the system when it is freed, whatever was freed before. (The C
// library may otherwise raise that bound to the largest block freed so
// far, and a freed block then stays in the heap of the thread that made
// it: a run that frees the blocks of many threads would keep them all.)
// Call before other threads start; does nothing where there is no such
// bound.
void ReturnLargeBlocksWhenFreed() noexcept;

// True when the process's address space or data is limited (ulimit -v,
// ulimit -d), so that memory reserved but never used can fail a run.
bool AddressSpaceIsLimited() noexcept;

// Where AddressSpaceIsLimited, bounds what each thread reserves, so that
// threads give way to the memory the run needs: the C library's allocator
// keeps to one heap for all threads rather than one for each (which
// reserves 64 MiB of address space, kept after the thread ends), and
// threads start with stacks of 128 KiB rather than the limit's default.
// Call before other threads start; does nothing where the address space is
// not limited, or where the system has no such bounds.
void BoundWhatThreadsReserve() noexcept;

// Asks for a larger buffer when file is a pipe, where the system allows
// it; does nothing otherwise.
void WidenPipe(std::FILE* file) noexcept;

// The folder part of path, without its last separator; "." when path
// names no folder.
std::string FolderOf(const std::string& path);

// Where a name given for writing leads, links followed.
struct COutputTarget {
  enum class CKind {
    Descriptor,  // an entry of the kernel's descriptor folders (/dev/fd/3), links followed: written as it stands
    InPlace,     // a device, a FIFO, a socket: opened at Path and written in place
    Replace,     // a regular file, or none yet: a new file beside Path replaces it
    Folder,      // a folder: nothing can be written there
  };
  // Replace: why the file there, when there is one, is to be kept rather
  // than replaced by this process.
  enum class CKept {
    No,              // it may be replaced, or there is none
    ReadOnly,        // this process may not write it
    OthersInSticky,  // another user's, in a folder that lets only its owner (or the folder's) replace it
  };
  CKind Kind = CKind::Replace;
  std::string Path;     // InPlace, Replace: the final target, every link followed
  int Descriptor = -1;  // Descriptor: the one the name stands for
  CKept Kept = CKept::No;
};

// Follows name to what it leads to. False, with reason, when it cannot be
// followed (a loop of links, a folder that cannot be searched, a name of
// digits in a descriptor folder that no open descriptor has).
bool FindOutputTarget(const std::string& name, COutputTarget& target, std::string& reason);

// The open descriptor opened for writing bytes where it stands, without
// truncation: standard output itself for 1, a stream of a copy of the
// descriptor otherwise. Null, with reason, when it is not open.
std::FILE* OpenDescriptor(int descriptor, std::string& reason);

// The device, FIFO or socket at path opened for writing in place; null,
// with reason, when it cannot be.
std::FILE* OpenInPlace(const std::string& path, std::string& reason);

// Creates a new, empty file in the folder of path, under a name no other
// file has and no longer than the folder allows (path's own name, cut when
// long, and a suffix), opened for writing bytes, with the permissions of
// the file at path, and its owner and group where this process may set
// them, or those a new file gets; stores its name in created.
// Null, with reason, when no file can be created there.
std::FILE* CreateFileBeside(const std::string& path, std::string& created, std::string& reason);

// Renames from to to, replacing any file named to in one step. False, with
// reason, when that fails.
bool RenameOver(const std::string& from, const std::string& to, std::string& reason);

// Removes the file at path; false when that fails.
bool RemoveFile(const std::string& path) noexcept;

// True when first and second name one file, so that writing both would
// lose one: for names that exist, the same file after links (the same
// device and inode; the same volume and file index on Windows, whatever
// the case of the names), so hard links count; for names that do not
// exist yet, the same final name in the same canonical folder after links
// (on Windows, names that differ only in case are one).
bool NamesSameFile(const std::string& first, const std::string& second);

// True when path leads to the null device, known by what it is rather
// than by its name: a character device with the numbers of /dev/null's;
// on Windows, a name the system takes for its Null device (NUL).
bool IsNullDevice(const std::string& path);

// True when path names the file that standard output writes to
// (/dev/stdout, or the file standard output was redirected to).
bool NamesStandardOutput(const std::string& path);

#endif  // WMA_TOOLS_WMA_RUN_SYSTEM_FILES_H_
