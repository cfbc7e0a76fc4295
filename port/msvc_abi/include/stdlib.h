// Wine's <stdlib.h>, with what the UCRT's has and it lacks. Wine returns
// div_t and ldiv_t through a 64-bit integer as GCC's 32-bit ABI needs; in
// Microsoft's ABI an 8-byte structure comes back in EDX:EAX, so the plain
// declarations serve.
#pragma once
#define div __wine_div_through_int64
#define ldiv __wine_ldiv_through_int64
#include_next <stdlib.h>
#include <errno.h>
#undef div
#undef ldiv

#ifdef __cplusplus
extern "C" {
#endif
int __cdecl atexit(void(__cdecl*)(void));
_onexit_t __cdecl _onexit(_onexit_t);
_ACRTIMP div_t __cdecl div(int, int);
_ACRTIMP ldiv_t __cdecl ldiv(long, long);
_ACRTIMP errno_t __cdecl _dupenv_s(char** _Buffer, size_t* _BufferCount, const char* _VarName);
_ACRTIMP errno_t __cdecl _wdupenv_s(wchar_t** _Buffer, size_t* _BufferCount, const wchar_t* _VarName);
_ACRTIMP unsigned int __cdecl _set_abort_behavior(unsigned int _Flags, unsigned int _Mask);
_ACRTIMP int __cdecl at_quick_exit(void(__cdecl*)(void));
_ACRTIMP __declspec(noreturn) void __cdecl quick_exit(int);
#ifdef __cplusplus
}
#endif
