// Stand-in for the compiler runtime's type_info, bad_cast and bad_typeid, in
// Microsoft's layout: a virtual table pointer, the undecorated name (made on
// first use) and the decorated name. vcruntime140.dll compares, hashes and
// undecorates (__std_type_info_*); each module keeps its own list of the
// names it undecorated, freed when the module unloads.
#pragma once
#include <vcruntime.h>
#include <vcruntime_exception.h>

#pragma pack(push, _CRT_PACKING)

extern "C" {
// Gives typeid its result type and the exceptions that failed casts and typeid raise. A type_info
// wraps one data record, and its comparison, hash and name calls hand that record to the runtime
// DLL. name() also passes this module's list head, and ShutDownModule destroys that list, so a
// pointer from name() must not outlive the module.
struct __type_info_node;
extern __type_info_node __type_info_root_node;

struct __std_type_info_data {
  char const* _UndecoratedName;
  // Declared with one element, but the name runs on past the end of the struct. A copy by sizeof
  // would cut it off, which is why copying and moving are deleted.
  char const _DecoratedName[1];
  __std_type_info_data() = delete;
  __std_type_info_data(__std_type_info_data const&) = delete;
  __std_type_info_data(__std_type_info_data&&) = delete;
  __std_type_info_data& operator=(__std_type_info_data const&) = delete;
  __std_type_info_data& operator=(__std_type_info_data&&) = delete;
};

_VCRTIMP int __cdecl __std_type_info_compare(__std_type_info_data const* _Lhs, __std_type_info_data const* _Rhs);
_VCRTIMP size_t __cdecl __std_type_info_hash(__std_type_info_data const* _Data);
_VCRTIMP char const* __cdecl __std_type_info_name(__std_type_info_data* _Data, __type_info_node* _RootNode);
}

extern "C++" {

class type_info {
 public:
  type_info(type_info const&) = delete;
  type_info& operator=(type_info const&) = delete;

  _NODISCARD size_t hash_code() const noexcept { return __std_type_info_hash(&_Data); }
  // Compares through the runtime, not by address, because two modules can each carry a descriptor
  // for the same type.
  _NODISCARD bool operator==(type_info const& _Other) const noexcept {
    return __std_type_info_compare(&_Data, &_Other._Data) == 0;
  }
  _NODISCARD bool operator!=(type_info const& _Other) const noexcept {
    return __std_type_info_compare(&_Data, &_Other._Data) != 0;
  }
  _NODISCARD bool before(type_info const& _Other) const noexcept {
    return __std_type_info_compare(&_Data, &_Other._Data) < 0;
  }
  _NODISCARD char const* name() const noexcept { return __std_type_info_name(&_Data, &__type_info_root_node); }
  _NODISCARD char const* raw_name() const noexcept { return _Data._DecoratedName; }

  // Being virtual, it puts the table pointer ahead of _Data. The table is written by hand in
  // type_info.cpp with this one slot, so another virtual function would need a slot there too.
  virtual ~type_info() noexcept;

 private:
  // Mutable because name() is const yet passes the record to a function that takes it as
  // non-const, to store the undecorated name.
  mutable __std_type_info_data _Data;
};

namespace std {
using ::type_info;

class bad_cast : public exception {
 public:
  bad_cast() noexcept : exception("bad cast", 1) {}
  static bad_cast __construct_from_string_literal(char const* const _Message) noexcept { return bad_cast(_Message, 1); }

 private:
  // The unnamed int only tells this constructor apart; its value is ignored, and the base always
  // gets 1.
  bad_cast(char const* const _Message, int) noexcept : exception(_Message, 1) {}
};

class bad_typeid : public exception {
 public:
  bad_typeid() noexcept : exception("bad typeid", 1) {}
  static bad_typeid __construct_from_string_literal(char const* const _Message) noexcept {
    return bad_typeid(_Message, 1);
  }

 private:
  // Lets the derived class below reach the private constructor that its own constructor calls.
  friend class __non_rtti_object;
  bad_typeid(char const* const _Message, int) noexcept : exception(_Message, 1) {}
};

class __non_rtti_object : public bad_typeid {
 public:
  static __non_rtti_object __construct_from_string_literal(char const* const _Message) noexcept {
    return __non_rtti_object(_Message, 1);
  }

 private:
  __non_rtti_object(char const* const _Message, int) noexcept : bad_typeid(_Message, 1) {}
};

}  // namespace std
}  // extern "C++"

#pragma pack(pop)
