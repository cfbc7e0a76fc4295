// Wine's <math.h>, completed to the UCRT's: the functions it lacks, the long
// double forms (long double is double in Microsoft's ABI, so each forwards to
// its double function), and, for C++, the classification functions as
// overloads in place of Wine's macros, which Microsoft's <cmath> brings into
// namespace std by name.
#pragma once
#include_next <math.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef float float_t;
typedef double double_t;

// These come before the long double forms because some of those call them: erfcl needs erfc, fmal
// needs fma and nanl needs nan.
_ACRTIMP double __cdecl erfc(double);
_ACRTIMP float __cdecl erfcf(float);
_ACRTIMP double __cdecl fma(double, double, double);
_ACRTIMP float __cdecl fmaf(float, float, float);
_ACRTIMP double __cdecl nan(const char*);
_ACRTIMP float __cdecl nanf(const char*);
_ACRTIMP double __cdecl nexttoward(double, long double);
_ACRTIMP float __cdecl nexttowardf(float, long double);

// Pastes an l onto the name, so cbrt defines cbrtl, which calls cbrt. The cast loses nothing where
// both types share one format, and in C++ it makes a double overload the exact match. Being
// static, each including source file gets its own copy and no symbol clashes at link time.
#define _WMA_LONG_DOUBLE_1(name) \
  static inline long double __cdecl name##l(long double _X) { return name((double)_X); }
#define _WMA_LONG_DOUBLE_2(name) \
  static inline long double __cdecl name##l(long double _X, long double _Y) { return name((double)_X, (double)_Y); }
// A name fits these lists only if its double function is already declared and takes and returns
// nothing but double. Functions with an int, a pointer or three arguments are written out below.
_WMA_LONG_DOUBLE_1(acos)
_WMA_LONG_DOUBLE_1(acosh)
_WMA_LONG_DOUBLE_1(asin)
_WMA_LONG_DOUBLE_1(asinh)
_WMA_LONG_DOUBLE_1(atan)
_WMA_LONG_DOUBLE_1(atanh)
_WMA_LONG_DOUBLE_1(cbrt)
_WMA_LONG_DOUBLE_1(ceil)
_WMA_LONG_DOUBLE_1(cos)
_WMA_LONG_DOUBLE_1(cosh)
_WMA_LONG_DOUBLE_1(erf)
_WMA_LONG_DOUBLE_1(erfc)
_WMA_LONG_DOUBLE_1(exp)
_WMA_LONG_DOUBLE_1(exp2)
_WMA_LONG_DOUBLE_1(expm1)
_WMA_LONG_DOUBLE_1(fabs)
_WMA_LONG_DOUBLE_1(floor)
_WMA_LONG_DOUBLE_1(lgamma)
_WMA_LONG_DOUBLE_1(log)
_WMA_LONG_DOUBLE_1(log10)
_WMA_LONG_DOUBLE_1(log1p)
_WMA_LONG_DOUBLE_1(log2)
_WMA_LONG_DOUBLE_1(logb)
_WMA_LONG_DOUBLE_1(nearbyint)
_WMA_LONG_DOUBLE_1(rint)
_WMA_LONG_DOUBLE_1(round)
_WMA_LONG_DOUBLE_1(sin)
_WMA_LONG_DOUBLE_1(sinh)
_WMA_LONG_DOUBLE_1(sqrt)
_WMA_LONG_DOUBLE_1(tan)
_WMA_LONG_DOUBLE_1(tanh)
_WMA_LONG_DOUBLE_1(tgamma)
_WMA_LONG_DOUBLE_1(trunc)
_WMA_LONG_DOUBLE_2(atan2)
_WMA_LONG_DOUBLE_2(copysign)
_WMA_LONG_DOUBLE_2(fdim)
_WMA_LONG_DOUBLE_2(fmax)
_WMA_LONG_DOUBLE_2(fmin)
_WMA_LONG_DOUBLE_2(fmod)
_WMA_LONG_DOUBLE_2(hypot)
_WMA_LONG_DOUBLE_2(nextafter)
_WMA_LONG_DOUBLE_2(pow)
_WMA_LONG_DOUBLE_2(remainder)
#undef _WMA_LONG_DOUBLE_1
#undef _WMA_LONG_DOUBLE_2
static inline long double __cdecl fmal(long double _X, long double _Y, long double _Z) {
  // fma rounds once, where a product and a sum would round twice. With X and Y both 1 + 2^-27 and
  // Z = -(1 + 2^-26), it gives 2^-54; X * Y + Z in double gives 0.
  return fma((double)_X, (double)_Y, (double)_Z);
}
// Splits X into a fraction in [0.5, 1) and a power of two: 8 gives 0.5 with 4 in *_E. ldexpl
// undoes it, as 0.5 * 2^4 is 8.
static inline long double __cdecl frexpl(long double _X, int* _E) { return frexp((double)_X, _E); }
static inline long double __cdecl ldexpl(long double _X, int _E) { return ldexp((double)_X, _E); }
static inline long double __cdecl modfl(long double _X, long double* _I) {
  // modf needs a double*, and long double* is a different pointer type even at equal size, so the
  // whole part passes through a local. Both parts keep the sign of X: -3.25 stores -3 and returns
  // -0.25.
  double _Ip;
  long double _F = modf((double)_X, &_Ip);
  *_I = _Ip;
  return _F;
}
// The quotient is rounded to nearest, so the remainder can be negative: 11 and 4 give 11 / 4 =
// 2.75, hence 3 in *_Q and a result of -1. Only the sign and low bits of a large quotient are
// kept.
static inline long double __cdecl remquol(long double _X, long double _Y, int* _Q) {
  return remquo((double)_X, (double)_Y, _Q);
}
static inline long double __cdecl scalbnl(long double _X, int _N) { return scalbn((double)_X, _N); }
static inline long double __cdecl scalblnl(long double _X, long _N) { return scalbln((double)_X, _N); }
static inline long double __cdecl nanl(const char* _Tag) { return nan(_Tag); }
// With both arguments cast to double, nextafter does the same step: from 1 toward 2 it returns 1 +
// 2^-52.
static inline long double __cdecl nexttowardl(long double _X, long double _Y) { return nextafter((double)_X, (double)_Y); }
static inline int __cdecl ilogbl(long double _X) { return ilogb((double)_X); }
// The rint forms follow the current rounding mode, by default ties to even, so 2.5 gives 2; the
// round forms below take halves away from zero, giving 3. long has 32 bits on Windows, so larger
// results need the ll forms.
static inline long __cdecl lrintl(long double _X) { return lrint((double)_X); }
static inline long long __cdecl llrintl(long double _X) { return llrint((double)_X); }
static inline long __cdecl lroundl(long double _X) { return lround((double)_X); }
static inline long long __cdecl llroundl(long double _X) { return llround((double)_X); }

#ifdef __cplusplus
}

#undef fpclassify
#undef signbit
#undef isinf
#undef isnan
#undef isnormal
#undef isfinite
#undef isgreater
#undef isgreaterequal
#undef isless
#undef islessequal
#undef islessgreater
#undef isunordered

extern "C++" {
// Overloads cannot share C linkage, hence the C++ block, and the macros must be undefined first or
// they would expand inside these definitions. The comparisons are quiet: with a NaN each is false
// except isunordered, so !isless(x, y) does not imply isgreaterequal(x, y).
#define _WMA_CLASSIFY(type)                                                                                      \
  inline int fpclassify(type _X) noexcept {                                                                      \
    return __builtin_fpclassify(FP_NAN, FP_INFINITE, FP_NORMAL, FP_SUBNORMAL, FP_ZERO, _X);                      \
  }                                                                                                              \
  inline bool signbit(type _X) noexcept { return __builtin_signbit(_X) != 0; }                                   \
  inline bool isinf(type _X) noexcept { return __builtin_isinf(_X) != 0; }                                       \
  inline bool isnan(type _X) noexcept { return __builtin_isnan(_X) != 0; }                                       \
  inline bool isnormal(type _X) noexcept { return __builtin_isnormal(_X) != 0; }                                 \
  inline bool isfinite(type _X) noexcept { return __builtin_isfinite(_X) != 0; }                                 \
  inline bool isgreater(type _X, type _Y) noexcept { return __builtin_isgreater(_X, _Y); }                       \
  inline bool isgreaterequal(type _X, type _Y) noexcept { return __builtin_isgreaterequal(_X, _Y); }             \
  inline bool isless(type _X, type _Y) noexcept { return __builtin_isless(_X, _Y); }                             \
  inline bool islessequal(type _X, type _Y) noexcept { return __builtin_islessequal(_X, _Y); }                   \
  inline bool islessgreater(type _X, type _Y) noexcept { return __builtin_islessgreater(_X, _Y); }               \
  inline bool isunordered(type _X, type _Y) noexcept { return __builtin_isunordered(_X, _Y); }
// long double stays a distinct type even with double's format. Without its own overload, a long
// double argument would convert equally well to float or double and the call would be ambiguous.
_WMA_CLASSIFY(float)
_WMA_CLASSIFY(double)
_WMA_CLASSIFY(long double)
#undef _WMA_CLASSIFY
}
#endif
