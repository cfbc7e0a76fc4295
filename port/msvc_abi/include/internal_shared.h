// Stand-in for the runtime's internal helpers that the standard library's
// filesystem source uses: a heap array that frees itself, over the UCRT's
// heap.
#pragma once
#include <stdlib.h>

#ifdef __cplusplus
template <typename _Ty>
class __crt_unique_heap_ptr {
 public:
  __crt_unique_heap_ptr() noexcept = default;
  explicit __crt_unique_heap_ptr(_Ty* const _Ptr) noexcept : _Ptr_(_Ptr) {}
  __crt_unique_heap_ptr(__crt_unique_heap_ptr&& _Other) noexcept : _Ptr_(_Other.release()) {}
  __crt_unique_heap_ptr& operator=(__crt_unique_heap_ptr&& _Other) noexcept {
    reset(_Other.release());
    return *this;
  }
  __crt_unique_heap_ptr(__crt_unique_heap_ptr const&) = delete;
  __crt_unique_heap_ptr& operator=(__crt_unique_heap_ptr const&) = delete;
  ~__crt_unique_heap_ptr() { free(_Ptr_); }

  _Ty* get() const noexcept { return _Ptr_; }
  _Ty* release() noexcept {
    _Ty* const _Old = _Ptr_;
    _Ptr_ = nullptr;
    return _Old;
  }
  void reset(_Ty* const _New = nullptr) noexcept {
    free(_Ptr_);
    _Ptr_ = _New;
  }
  explicit operator bool() const noexcept { return _Ptr_ != nullptr; }

 private:
  _Ty* _Ptr_ = nullptr;
};

// calloc checks the element count against overflow.
#define _malloc_crt_t(_Type, _Count) \
  (__crt_unique_heap_ptr<_Type>(static_cast<_Type*>(calloc((_Count), sizeof(_Type)))))
#endif
