// Wine's <corecrt.h>, with two types in the UCRT's layout, which Microsoft's
// standard library and msvcp140.dll are built with: time_t of 64 bits on
// 32-bit Windows too (Wine chooses 32), and the 8-byte conversion state
// _Mbstatet that mbstate_t names (Wine's is an int).
#pragma once
#include <vcruntime.h>

#define _TIME_T_DEFINED
#include_next <corecrt.h>
#undef _USE_32BIT_TIME_T
typedef __time64_t time_t;

#ifndef _CRT_MBSTATET_DEFINED
#define _CRT_MBSTATET_DEFINED
typedef struct _Mbstatet {
  unsigned long _Wchar;
  unsigned short _Byte;
  unsigned short _State;
} _Mbstatet;
#endif

#ifdef __cplusplus
extern "C" {
#endif
_ACRTIMP __declspec(noreturn) void __cdecl _invalid_parameter_noinfo_noreturn(void);
#ifdef __cplusplus
}
#endif
#define _CRT_SECURE_INVALID_PARAMETER(expr) _invalid_parameter_noinfo_noreturn()
