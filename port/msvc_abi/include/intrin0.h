// Stand-in for the compiler's small intrinsics header, which Microsoft's
// standard library includes for bit scans, interlocked operations and the
// 128-bit multiply. Clang declares all of them in its own <intrin.h>.
#pragma once
#include <intrin.h>
