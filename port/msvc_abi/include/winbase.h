// Wine's <winbase.h>, with the file information of the Windows 10 SDK that
// the standard library's filesystem source uses: 128-bit file ids, POSIX
// deletion and unprivileged symbolic links. Their layouts are Windows'.
#pragma once
#include_next <winbase.h>
// The structured-exception intrinsics' names (GetExceptionCode, ...), which
// the Windows SDK's <windows.h> brings in whatever it leaves out.
#include <excpt.h>

#ifndef SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2
#endif

#ifndef FILE_DISPOSITION_FLAG_DELETE
#define FILE_DISPOSITION_FLAG_DO_NOT_DELETE 0x00000000
#define FILE_DISPOSITION_FLAG_DELETE 0x00000001
#define FILE_DISPOSITION_FLAG_POSIX_SEMANTICS 0x00000002
#define FILE_DISPOSITION_FLAG_FORCE_IMAGE_SECTION_CHECK 0x00000004
#define FILE_DISPOSITION_FLAG_ON_CLOSE 0x00000008
#define FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE 0x00000010
typedef struct _FILE_DISPOSITION_INFO_EX {
  DWORD Flags;
} FILE_DISPOSITION_INFO_EX, *PFILE_DISPOSITION_INFO_EX;
#endif

#ifndef _WMA_FILE_ID_INFO_DEFINED
#define _WMA_FILE_ID_INFO_DEFINED
typedef struct _WMA_FILE_ID_128 {
  BYTE Identifier[16];
} WMA_FILE_ID_128;
typedef struct _FILE_ID_INFO {
  ULONGLONG VolumeSerialNumber;
  WMA_FILE_ID_128 FileId;
} FILE_ID_INFO, *PFILE_ID_INFO;
#endif

#ifdef __cplusplus
extern "C" {
#endif
// Windows 11's; the standard library looks it up at run time.
WINBASEAPI DWORD WINAPI GetTempPath2W(DWORD, LPWSTR);
#ifdef __cplusplus
}
#endif
