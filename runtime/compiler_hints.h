// Hints to the compilers that take them; others see plain code.
//   WMA_LIKELY(condition): the condition is almost always true.
#ifndef WMA_RUNTIME_COMPILER_HINTS_H_
#define WMA_RUNTIME_COMPILER_HINTS_H_

#if defined(__GNUC__) || defined(__clang__)
#define WMA_LIKELY(condition) __builtin_expect(!!(condition), 1)
#else
#define WMA_LIKELY(condition) (condition)
#endif

#endif  // WMA_RUNTIME_COMPILER_HINTS_H_
