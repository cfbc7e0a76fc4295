// Wine's <locale.h>, with the UCRT's code-page query that the standard
// library's filesystem source uses.
#pragma once
#include_next <locale.h>

#ifdef __cplusplus
extern "C"
#endif
    _ACRTIMP unsigned int __cdecl ___lc_codepage_func(void);
