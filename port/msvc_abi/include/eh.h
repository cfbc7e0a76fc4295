// <eh.h> as the UCRT has it, in place of Wine's, which declares these with
// C++ linkage: the runtime DLLs export them by their C names.
#pragma once
#ifndef __cplusplus
#error "eh.h is only for C++"
#endif
#define __WINE_EH_H

#include <corecrt_terminate.h>

#pragma pack(push, _CRT_PACKING)
extern "C" {

typedef void(__cdecl* unexpected_handler)(void);
typedef void(__cdecl* unexpected_function)(void);
struct _EXCEPTION_POINTERS;
typedef void(__cdecl* _se_translator_function)(unsigned int, struct _EXCEPTION_POINTERS*);

__declspec(noreturn) void __cdecl unexpected(void) noexcept(false);
_VCRTIMP unexpected_handler __cdecl set_unexpected(unexpected_handler _NewUnexpectedHandler) noexcept;
_VCRTIMP unexpected_handler __cdecl _get_unexpected(void) noexcept;
_VCRTIMP _se_translator_function __cdecl _set_se_translator(_se_translator_function _NewSETranslator);

}
#pragma pack(pop)
