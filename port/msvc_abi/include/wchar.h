// <wchar.h> for the UCRT's layout, written for this build over Wine's
// component headers: Wine's own <wchar.h> fixes mbstate_t as an int, while
// the UCRT, and with it msvcp140.dll's exports, uses the 8-byte _Mbstatet.
#pragma once
#define __WINE_WCHAR_H

#include <corecrt.h>
#include <corecrt_wctype.h>
#include <corecrt_wdirect.h>
#include <corecrt_wio.h>
#include <corecrt_wprocess.h>
#include <corecrt_wstdio.h>
#include <corecrt_wstdlib.h>
#include <corecrt_wstring.h>
#include <corecrt_wtime.h>
#include <string.h>
#include <sys/stat.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef WCHAR_MIN
// Declares the multibyte conversions that the UCRT exports and defines inline the wide scanning
// and memory functions. Wine's guard macro is defined first, so a later include of Wine's own
// header adds nothing. The limits are those of an unsigned 16-bit wchar_t.
#define WCHAR_MIN 0U
#define WCHAR_MAX 0xffffU
#endif

// The conversions below hand this object to the DLL by pointer, so a smaller type would let it
// reach past the caller's storage.
typedef _Mbstatet mbstate_t;

#ifndef _WLOCALE_DEFINED
#define _WLOCALE_DEFINED
_ACRTIMP wchar_t* __cdecl _wsetlocale(int, const wchar_t*);
#endif

_ACRTIMP wint_t __cdecl btowc(int);
_ACRTIMP size_t __cdecl mbrlen(const char*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbrtowc(wchar_t*, const char*, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl mbsrtowcs(wchar_t*, const char**, size_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcrtomb(char*, wchar_t, mbstate_t*);
_ACRTIMP size_t __cdecl wcsrtombs(char*, const wchar_t**, size_t, mbstate_t*);
_ACRTIMP int __cdecl wctob(wint_t);
_ACRTIMP int __cdecl fwide(FILE*, int);
_ACRTIMP int __cdecl mbsinit(const mbstate_t*);
_ACRTIMP errno_t __cdecl wmemcpy_s(wchar_t*, size_t, const wchar_t*, size_t);
_ACRTIMP errno_t __cdecl wmemmove_s(wchar_t*, size_t, const wchar_t*, size_t);

// Loses no precision, since long double has the format of double in Microsoft's ABI.
static inline long double __cdecl wcstold(const wchar_t* _String, wchar_t** _End) { return wcstod(_String, _End); }

static inline int __cdecl vfwscanf(FILE* _Stream, const wchar_t* _Format, va_list _Args) {
  return __stdio_common_vfwscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, _Stream, _Format, NULL, _Args);
}
static inline int __cdecl vwscanf(const wchar_t* _Format, va_list _Args) {
  return __stdio_common_vfwscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, stdin, _Format, NULL, _Args);
}
// The count of (size_t)-1 sets no limit on the buffer, so the input must end in a null character.
static inline int __cdecl vswscanf(const wchar_t* _Buffer, const wchar_t* _Format, va_list _Args) {
  return __stdio_common_vswscanf(_CRT_INTERNAL_LOCAL_SCANF_OPTIONS, _Buffer, (size_t)-1, _Format, NULL, _Args);
}

// Holds the search that the C and C++ forms of wmemchr share; with _N at 0 it returns NULL without
// reading _S.
static inline const wchar_t* __cdecl __wma_wmemchr(const wchar_t* _S, wchar_t _C, size_t _N) {
  for (; _N != 0; ++_S, --_N) {
    if (*_S == _C) return _S;
  }
  return NULL;
}
#ifdef __cplusplus
}
// Overloads cannot both have C linkage, so the extern "C" block is closed before this pair and
// reopened after it.
extern "C++" inline const wchar_t* __cdecl wmemchr(const wchar_t* _S, wchar_t _C, size_t _N) {
  return __wma_wmemchr(_S, _C, _N);
}
// Casting const away is sound here because the caller passed a pointer to writable characters.
extern "C++" inline wchar_t* __cdecl wmemchr(wchar_t* _S, wchar_t _C, size_t _N) {
  return const_cast<wchar_t*>(__wma_wmemchr(_S, _C, _N));
}
extern "C" {
#else
static inline wchar_t* __cdecl wmemchr(const wchar_t* _S, wchar_t _C, size_t _N) {
  return (wchar_t*)__wma_wmemchr(_S, _C, _N);
}
#endif

// Compares whole characters, not bytes: 0x0100 against 0x00FF gives 1, while memcmp would see the
// low bytes 0x00 and 0xFF first and give a negative result.
static inline int __cdecl wmemcmp(const wchar_t* _S1, const wchar_t* _S2, size_t _N) {
  for (; _N != 0; ++_S1, ++_S2, --_N) {
    if (*_S1 != *_S2) return *_S1 < *_S2 ? -1 : 1;
  }
  return 0;
}
// _N counts characters, so 3 copies 6 bytes. The ranges must not overlap; wmemmove allows that.
static inline wchar_t* __cdecl wmemcpy(wchar_t* _S1, const wchar_t* _S2, size_t _N) {
  return (wchar_t*)memcpy(_S1, _S2, _N * sizeof(wchar_t));
}
static inline wchar_t* __cdecl wmemmove(wchar_t* _S1, const wchar_t* _S2, size_t _N) {
  return (wchar_t*)memmove(_S1, _S2, _N * sizeof(wchar_t));
}
static inline wchar_t* __cdecl wmemset(wchar_t* _S, wchar_t _C, size_t _N) {
  // Stores whole characters because memset repeats a single byte: 0x0041 would become 0x4141.
  for (wchar_t* _P = _S; _N != 0; ++_P, --_N) *_P = _C;
  return _S;
}

#ifdef __cplusplus
}
#endif
