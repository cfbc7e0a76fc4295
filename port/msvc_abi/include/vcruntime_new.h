// Stand-in for the compiler runtime's declarations of operator new and
// delete. This build's runtime defines them over the UCRT's malloc and free
// (../runtime/new_delete.cpp); std::nothrow comes from the standard
// library's import-library sources.
#pragma once
#include <vcruntime.h>

#pragma pack(push, _CRT_PACKING)

extern "C++" {

namespace std {
#ifdef __cpp_aligned_new
// Declares the allocation functions in two families, plain and over-aligned, and defines the
// placement forms inline. The throwing forms loop between the allocator and the new handler and
// end in std::bad_alloc; the nothrow forms catch that and return null. Plain blocks come from
// malloc and go back through free, aligned ones through _aligned_malloc and _aligned_free, so a
// block must be released by a delete of the family that made it.
enum class align_val_t : size_t {};
#endif

struct nothrow_t {
  // Being explicit, the constructor keeps a bare {} argument from turning into this tag.
  explicit nothrow_t() = default;
};
extern nothrow_t const nothrow;
}  // namespace std

// A size of 0 is raised to 1 before malloc, so even an empty request yields a block of its own.
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size, ::std::nothrow_t const&) noexcept;
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size, ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete(void* _Block) noexcept;
void __CRTDECL operator delete(void* _Block, ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete[](void* _Block) noexcept;
void __CRTDECL operator delete[](void* _Block, ::std::nothrow_t const&) noexcept;
// The size is ignored by the definition, which frees the block just as the unsized form does.
void __CRTDECL operator delete(void* _Block, size_t _Size) noexcept;
void __CRTDECL operator delete[](void* _Block, size_t _Size) noexcept;

#ifdef __cpp_aligned_new
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size, ::std::align_val_t _Al);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new(size_t _Size, ::std::align_val_t _Al,
                                                        ::std::nothrow_t const&) noexcept;
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size, ::std::align_val_t _Al);
_NODISCARD _VCRT_ALLOCATOR void* __CRTDECL operator new[](size_t _Size, ::std::align_val_t _Al,
                                                          ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete(void* _Block, ::std::align_val_t _Al) noexcept;
void __CRTDECL operator delete(void* _Block, ::std::align_val_t _Al, ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete[](void* _Block, ::std::align_val_t _Al) noexcept;
void __CRTDECL operator delete[](void* _Block, ::std::align_val_t _Al, ::std::nothrow_t const&) noexcept;
void __CRTDECL operator delete(void* _Block, size_t _Size, ::std::align_val_t _Al) noexcept;
void __CRTDECL operator delete[](void* _Block, size_t _Size, ::std::align_val_t _Al) noexcept;
#endif

#ifndef __PLACEMENT_NEW_INLINE
#define __PLACEMENT_NEW_INLINE
// Allocates nothing: the caller must supply storage large and aligned enough for the object.
_NODISCARD inline void* __CRTDECL operator new(size_t _Size, void* _Where) noexcept {
  (void)_Size;
  return _Where;
}
// Runs when a constructor throws during placement new; the storage stays the caller's, so nothing
// is freed.
inline void __CRTDECL operator delete(void*, void*) noexcept {}
#endif

#ifndef __PLACEMENT_VEC_NEW_INLINE
#define __PLACEMENT_VEC_NEW_INLINE
_NODISCARD inline void* __CRTDECL operator new[](size_t _Size, void* _Where) noexcept {
  (void)_Size;
  return _Where;
}
inline void __CRTDECL operator delete[](void*, void*) noexcept {}
#endif

}  // extern "C++"

#pragma pack(pop)
