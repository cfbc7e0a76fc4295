// A replacement of the global allocation functions that counts allocations
// and can be told to fail the n-th one, for tests of what the plug-in does
// when memory runs out. Link counting_allocator.cpp into the test
// executable; the plug-in, loaded into the same process, allocates through
// it too. Single-threaded use only.
#ifndef WMA_TESTS_ALLOCATION_COUNTING_ALLOCATOR_H_
#define WMA_TESTS_ALLOCATION_COUNTING_ALLOCATOR_H_

#include <cstdint>

namespace allocation {

// Allocations made since the process started.
std::int64_t Count();

// Makes the nth allocation from now on (1 is the next) throw
// std::bad_alloc, or fail for the nothrow forms. 0 disarms.
void FailAfter(std::int64_t nth);

// Whether an armed failure has been reached since the last FailAfter.
bool FailureReached();

}  // namespace allocation

#endif  // WMA_TESTS_ALLOCATION_COUNTING_ALLOCATOR_H_
