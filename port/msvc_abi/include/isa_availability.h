// Stand-in for the compiler runtime's instruction-set levels. The standard
// library reads __isa_available to choose instructions (lzcnt, popcnt) at
// run time; this build's runtime sets it to the SSE2 level, which every
// processor the plug-in runs on has, so the library takes its portable paths.
#pragma once

enum ISA_AVAILABILITY {
  __ISA_AVAILABLE_X86 = 0,
  __ISA_AVAILABLE_SSE2 = 1,
  __ISA_AVAILABLE_SSE42 = 2,
  __ISA_AVAILABLE_AVX = 3,
  __ISA_AVAILABLE_ENFSTRG = 4,
  __ISA_AVAILABLE_AVX2 = 5,
  __ISA_AVAILABLE_AVX512 = 6,
};

#ifdef __cplusplus
extern "C"
#endif
    int __isa_available;
