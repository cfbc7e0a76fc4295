// Hints to the compilers that take them; others see plain code.
//   WMA_LIKELY(condition): the condition is almost always true.
//   WMA_NOINLINE: keeps a rarely taken path out of its callers, so that
//   their common path needs no registers saved for it.
#ifndef WMA_RUNTIME_COMPILER_HINTS_H_
#define WMA_RUNTIME_COMPILER_HINTS_H_

#if defined(__GNUC__) || defined(__clang__)
#define WMA_LIKELY(condition) __builtin_expect(!!(condition), 1)
#define WMA_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define WMA_LIKELY(condition) (condition)
#define WMA_NOINLINE __declspec(noinline)
#else
#define WMA_LIKELY(condition) (condition)
#define WMA_NOINLINE
#endif

#endif  // WMA_RUNTIME_COMPILER_HINTS_H_
