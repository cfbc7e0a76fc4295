// A hint that a condition is almost always true, for the compilers that
// take one; others see the plain condition.
#ifndef WMA_RUNTIME_BRANCH_HINT_H_
#define WMA_RUNTIME_BRANCH_HINT_H_

#if defined(__GNUC__) || defined(__clang__)
#define WMA_LIKELY(condition) __builtin_expect(!!(condition), 1)
#else
#define WMA_LIKELY(condition) (condition)
#endif

#endif  // WMA_RUNTIME_BRANCH_HINT_H_
