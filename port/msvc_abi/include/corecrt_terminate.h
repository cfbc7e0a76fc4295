// Stand-in for the UCRT's terminate declarations. In the UCRT these have C
// linkage: ucrtbase.dll exports terminate and set_terminate by their C names.
#pragma once
#include <corecrt.h>

#pragma pack(push, _CRT_PACKING)
#ifdef __cplusplus
extern "C" {
#endif

typedef void(__cdecl* terminate_handler)(void);
typedef void(__cdecl* terminate_function)(void);

_ACRTIMP __declspec(noreturn) void __cdecl abort(void);
_ACRTIMP __declspec(noreturn) void __cdecl terminate(void) throw();
_ACRTIMP terminate_handler __cdecl set_terminate(terminate_handler _NewTerminateHandler) throw();
_ACRTIMP terminate_handler __cdecl _get_terminate(void);

#ifdef __cplusplus
}
#endif
#pragma pack(pop)
