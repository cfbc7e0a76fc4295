// Stand-in for the UCRT's <new.h>: the new handler that operator new calls
// when the heap is exhausted (ucrtbase.dll keeps it, for every module).
#pragma once
#include <corecrt.h>

#ifdef __cplusplus
#include <new>

extern "C++" {
typedef int(__cdecl* _PNH)(size_t);
_ACRTIMP _PNH __cdecl _query_new_handler(void) noexcept;
_ACRTIMP _PNH __cdecl _set_new_handler(_PNH _NewHandler) noexcept;
}
extern "C" {
#endif

_ACRTIMP int __cdecl _callnewh(size_t _Size);

#ifdef __cplusplus
}
#endif
