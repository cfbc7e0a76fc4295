# Warnings, and the floating-point rules of formula arithmetic.

# Warnings on every target of the project (errors with WMA_WERROR).
add_library(wma_flags INTERFACE)
target_compile_options(wma_flags INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wconversion -Wshadow $<$<BOOL:${WMA_WERROR}>:-Werror>>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive- $<$<BOOL:${WMA_WERROR}>:/WX>>)

# Formula arithmetic is IEEE 754 double in the order the code states it: no
# fused multiply-add contraction and no fast-math, and on 32-bit x86 SSE2
# rather than the x87 unit, whose excess precision would change the bits.
# These are rules of correctness, so they sit on a target: whatever links
# the plug-in's code or the floor gets them, in this build or another.
add_library(wma_float_rules INTERFACE)
target_compile_options(wma_float_rules INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-ffp-contract=off -fno-fast-math>
  $<$<CXX_COMPILER_ID:MSVC>:/fp:precise>)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # SSE2 is MSVC's default for 32-bit x86; GCC and Clang are told.
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86|x86_64|AMD64)$")
    target_compile_options(wma_float_rules INTERFACE -msse2 -mfpmath=sse)
  endif()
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
