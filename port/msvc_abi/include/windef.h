// Wine's <windef.h>, without its "#define inline __inline" for Microsoft's
// compiler: C++ has the keyword, and the standard library refuses a macro
// of that name.
#pragma once
#include_next <windef.h>
#undef inline
