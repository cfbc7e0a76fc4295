# Warnings, and the floating-point rules of formula arithmetic.

# Flags follow the compiler's front end, not its name: clang-cl is Clang
# with Microsoft's command line, where -Wall means every warning there is.
if(CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  set(WMA_MSVC_FRONT_END ON)
else()
  set(WMA_MSVC_FRONT_END OFF)
endif()

# Warnings on every target of the project (errors with WMA_WERROR).
add_library(wma_flags INTERFACE)
if(WMA_MSVC_FRONT_END)
  target_compile_options(wma_flags INTERFACE /W4 /permissive- $<$<BOOL:${WMA_WERROR}>:/WX>
    $<$<CXX_COMPILER_ID:Clang>:-Wconversion -Wshadow>)
else()
  target_compile_options(wma_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow $<$<BOOL:${WMA_WERROR}>:-Werror>)
endif()

# A 32-bit Windows program may use addresses past 2 GB only when its header
# says so (IMAGE_FILE_LARGE_ADDRESS_AWARE): then it has 4 GB under 64-bit
# Windows rather than 2. The runner's programs, which hold millions of bars,
# link this. A DLL needs nothing: it lives in its host's address space,
# which the host's program decides.
add_library(wma_large_address_aware INTERFACE)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  if(WMA_MSVC_FRONT_END)
    target_link_options(wma_large_address_aware INTERFACE /LARGEADDRESSAWARE)
  else()
    target_link_options(wma_large_address_aware INTERFACE LINKER:--large-address-aware)
  endif()
endif()

# Formula arithmetic is IEEE 754 double in the order the code states it: no
# fused multiply-add contraction and no fast-math, and on 32-bit x86 SSE2
# rather than the x87 unit, whose excess precision would change the bits.
# These are rules of correctness, so they sit on a target: whatever links
# the plug-in's code or the floor gets them, in this build or another.
add_library(wma_float_rules INTERFACE)
set(WMA_X86_32 OFF)
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64)$")
  set(WMA_X86_32 ON)
endif()
if(WMA_MSVC_FRONT_END)
  # SSE2 is cl.exe's default on 32-bit x86, but not clang-cl's, so both are
  # told. clang-cl's /fp:precise still contracts a * b + c; cl.exe's does
  # not.
  target_compile_options(wma_float_rules INTERFACE /fp:precise $<$<BOOL:${WMA_X86_32}>:/arch:SSE2>
    $<$<CXX_COMPILER_ID:Clang>:/clang:-ffp-contract=off>)
else()
  target_compile_options(wma_float_rules INTERFACE -ffp-contract=off -fno-fast-math
    $<$<BOOL:${WMA_X86_32}>:-msse2 -mfpmath=sse>)
endif()
target_link_libraries(wma_flags INTERFACE wma_float_rules)

# Calls into other shared libraries (the host's SysFuncs, the C++ runtime)
# go straight through the global offset table, which the loader fills at
# load time, instead of through a lazily bound stub: one jump less on every
# host call of the bar loop. Position-fixed code (a target with
# WMA_POSITION_FIXED: the plug-in built as the DLL is) calls as the DLL does.
if(NOT WIN32 AND NOT APPLE)
  target_compile_options(wma_flags INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:WMA_POSITION_FIXED>>>:-fno-plt>)
endif()
