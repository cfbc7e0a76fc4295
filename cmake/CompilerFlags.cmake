# Warnings and the floating-point rules every target follows.
#
# Formula arithmetic is IEEE 754 double in the order the code states it:
# no fused multiply-add contraction and no fast-math, and on 32-bit x86 SSE2
# rather than the x87 unit, whose excess precision would change the bits.
add_library(wma_flags INTERFACE)
target_compile_options(wma_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wconversion -Wshadow
  $<$<BOOL:${WMA_WERROR}>:-Werror>)

add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  add_compile_options(-msse2 -mfpmath=sse)
endif()

# Calls into other shared libraries (the host's SysFuncs, the C++ runtime)
# go straight through the global offset table, which the loader fills at
# load time, instead of through a lazily bound stub: one jump less on every
# host call and cast of the bar loop.
if(NOT WIN32 AND NOT APPLE)
  add_compile_options(-fno-plt)
endif()
