// std::rethrow_exception's throw. An exception_ptr owns its exception
// object, and the exception handling destroys the object it catches once
// the handler is done, so the rethrow must throw a copy of its own, made on
// its own stack, never the owned object. (Wine's msvcp140.dll throws the
// owned object itself: it is then destroyed twice, once by the handler and
// once by the last exception_ptr, and the heap is corrupted.) Both runtimes
// keep, first in an exception_ptr, a pointer to the exception's record.
#include <malloc.h>
#include <string.h>
#include <windows.h>

#include <exception>

namespace {

// The record of a C++ exception thrown by Microsoft's ABI on 32-bit x86:
// its code, the magic numbers of the exception-handling versions, and the
// layout of what its parameters point to.
constexpr DWORD CppExceptionCode = 0xE06D7363;
constexpr ULONG_PTR FirstMagic = 0x19930520;
constexpr ULONG_PTR LastMagic = 0x19930522;
constexpr unsigned SimpleType = 0x1;   // copied bit for bit
constexpr unsigned VirtualBase = 0x4;  // its copy constructor takes a flag

struct CCatchableType {
  unsigned Properties;
  const void* Type;
  int Displacement[3];
  int Size;
  void* CopyConstructor;  // code, called through the types below
};

struct CCatchableTypeArray {
  int Count;
  const CCatchableType* Types[1];
};

struct CThrowInfo {
  unsigned Attributes;
  const void* Destructor;
  const void* ForwardCompatibility;
  const CCatchableTypeArray* CatchableTypes;
};

using CopyFunction = void(__thiscall*)(void* to, const void* from);
using CopyWithVirtualBaseFunction = void(__thiscall*)(void* to, const void* from, int mostDerived);

}  // namespace

extern "C" __declspec(noreturn) void __stdcall _CxxThrowException(void* object, const void* throwInfo);

[[noreturn]] void __cdecl __ExceptionPtrRethrow(const void* pointer) {
  const EXCEPTION_RECORD* const record = *static_cast<const EXCEPTION_RECORD* const*>(pointer);
  if (record == nullptr) throw std::bad_exception();
  if (record->ExceptionCode == CppExceptionCode && record->NumberParameters >= 3 &&
      record->ExceptionInformation[0] >= FirstMagic && record->ExceptionInformation[0] <= LastMagic) {
    const void* const object = reinterpret_cast<const void*>(record->ExceptionInformation[1]);
    const auto* const info = reinterpret_cast<const CThrowInfo*>(record->ExceptionInformation[2]);
    if (object == nullptr || info == nullptr || info->CatchableTypes == nullptr) std::terminate();
    // The thrown type comes first among the types a handler may catch.
    const CCatchableType& type = *info->CatchableTypes->Types[0];
    void* const copy = _alloca(static_cast<size_t>(type.Size));
    if ((type.Properties & SimpleType) != 0 || type.CopyConstructor == nullptr) {
      memcpy(copy, object, static_cast<size_t>(type.Size));
    } else if ((type.Properties & VirtualBase) != 0) {
      reinterpret_cast<CopyWithVirtualBaseFunction>(type.CopyConstructor)(copy, object, 1);
    } else {
      reinterpret_cast<CopyFunction>(type.CopyConstructor)(copy, object);
    }
    _CxxThrowException(copy, info);
  }
  // An exception of the system's (a structured exception): raised again.
  RaiseException(record->ExceptionCode, record->ExceptionFlags, record->NumberParameters,
                 record->ExceptionInformation);
  std::terminate();
}
