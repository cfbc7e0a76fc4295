/*
 * Puts one counter in front of every allocation made through operator new, with malloc or
 * posix_memalign behind it. The throwing forms go through Allocate or AllocateAligned, which ask
 * Admit first and turn a refusal or a heap failure into std::bad_alloc; the nothrow forms take the
 * same path and return null instead. Admit and FailAfter share three plain globals. Every delete
 * form ends in free, which accepts blocks from both heap calls.
 */
#include "tests/allocation/counting_allocator.h"

#include <cstdlib>
#include <new>

namespace {

std::int64_t allocations = 0;
// Absolute value of allocations at which to fail, not a countdown; 0 means nothing is armed.
std::int64_t failAt = 0;
bool reached = false;

// Counts one allocation; false when this one is to fail.
bool Admit() {
  ++allocations;
  if (failAt != 0 && allocations == failAt) {
    // Disarmed before the caller throws, so one arming fails one allocation and later ones go on
    // to the heap.
    failAt = 0;
    reached = true;
    return false;
  }
  return true;
}

void* Allocate(std::size_t size) {
  if (!Admit()) throw std::bad_alloc();
  // malloc(0) may return null, which would be taken for a failure, so an empty request asks for
  // one byte.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (!Admit()) throw std::bad_alloc();
  void* block = nullptr;
  const auto align = static_cast<std::size_t>(alignment);
  // posix_memalign wants a multiple of sizeof(void*), so a smaller alignment is raised: 4 becomes
  // 8 where pointers have 8 bytes.
  if (posix_memalign(&block, align < sizeof(void*) ? sizeof(void*) : align, size == 0 ? 1 : size) != 0) {
    throw std::bad_alloc();
  }
  return block;
}

}  // namespace

namespace allocation {

std::int64_t Count() { return allocations; }

void FailAfter(std::int64_t nth) {
  // With 10 allocations made, FailAfter(3) stores 13: numbers 11 and 12 succeed and 13 fails.
  failAt = nth > 0 ? allocations + nth : 0;
  reached = false;
}

bool FailureReached() { return reached; }

}  // namespace allocation

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  try {
    return AllocateAligned(size, alignment);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t& tag) noexcept {
  return operator new(size, alignment, tag);
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { std::free(block); }
