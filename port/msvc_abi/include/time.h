// Wine's <time.h>, with the UCRT's timespec and timespec_get, which
// Microsoft's <ctime> brings into namespace std, and the checked forms of
// localtime and gmtime over their 64-bit functions.
#pragma once
#include_next <time.h>

#ifndef _CRT_TIMESPEC_DEFINED
#define _CRT_TIMESPEC_DEFINED
#ifdef __cplusplus
extern "C" {
#endif
struct _timespec32 {
  __time32_t tv_sec;
  long tv_nsec;
};
struct _timespec64 {
  __time64_t tv_sec;
  long tv_nsec;
};
struct timespec {
  time_t tv_sec;
  long tv_nsec;
};
#define TIME_UTC 1
_ACRTIMP int __cdecl _timespec64_get(struct _timespec64* _Ts, int _Base);
_ACRTIMP errno_t __cdecl _gmtime64_s(struct tm* _Tm, const __time64_t* _Time);
static inline errno_t __cdecl localtime_s(struct tm* const _Tm, time_t const* const _Time) {
  return _localtime64_s(_Tm, _Time);
}
static inline errno_t __cdecl gmtime_s(struct tm* const _Tm, time_t const* const _Time) {
  return _gmtime64_s(_Tm, _Time);
}
static inline int __cdecl timespec_get(struct timespec* const _Ts, int const _Base) {
  return _timespec64_get((struct _timespec64*)_Ts, _Base);
}
#ifdef __cplusplus
}
#endif
#endif
