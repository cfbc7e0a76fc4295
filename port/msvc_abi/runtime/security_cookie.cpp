// The stack-protection cookie (/GS): a value unknown to an attacker, set
// once per module before any protected function runs, checked on return
// from every function with a buffer on its stack.
#include <intrin.h>
#include <windows.h>

extern "C" {

// The value Microsoft's runtime starts from, so that an uninitialised
// cookie is recognised and replaced.
constexpr uintptr_t DefaultSecurityCookie = 0xBB40E64E;
uintptr_t __security_cookie = DefaultSecurityCookie;
uintptr_t __security_cookie_complement = ~DefaultSecurityCookie;

void __cdecl __security_init_cookie(void) {
  if (__security_cookie != DefaultSecurityCookie) return;
  FILETIME time = {};
  GetSystemTimeAsFileTime(&time);
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  uintptr_t cookie = time.dwLowDateTime ^ time.dwHighDateTime;
  cookie ^= GetCurrentThreadId();
  cookie ^= GetCurrentProcessId();
  cookie ^= counter.LowPart ^ static_cast<uintptr_t>(counter.HighPart);
  cookie ^= reinterpret_cast<uintptr_t>(&cookie);
  if (cookie == DefaultSecurityCookie) {
    cookie = DefaultSecurityCookie + 1;
  } else if ((cookie & 0xFFFF0000u) == 0) {
    cookie |= (cookie | 0x4711u) << 16;
  }
  __security_cookie = cookie;
  __security_cookie_complement = ~cookie;
}

// A smashed stack: end the process at once, without unwinding through it.
__declspec(noreturn) void __cdecl __report_gsfailure(uintptr_t) { __fastfail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE); }

void __fastcall __security_check_cookie(uintptr_t cookie) {
  if (cookie != __security_cookie) __report_gsfailure(cookie);
}

}  // extern "C"
