// type_info's destructor and virtual table. Every type descriptor the
// compiler emits for run-time type information points to this table, which
// Microsoft's compiler takes from its static runtime library; clang emits a
// virtual table only beside a constructor, and type_info has none, so the
// table is written out here: the slot before it (the complete-object
// locator, absent for type_info) and the scalar deleting destructor.
#include <typeinfo>

type_info::~type_info() noexcept {}

extern "C" void* __thiscall __wma_type_info_deleting_destructor(type_info* self, unsigned flags) {
  self->~type_info();
  if (flags & 1) ::operator delete(self);
  return self;
}

asm(".section .rdata,\"dr\"\n"
    ".p2align 2\n"
    ".long 0\n"
    ".globl \"??_7type_info@@6B@\"\n"
    "\"??_7type_info@@6B@\":\n"
    ".long ___wma_type_info_deleting_destructor\n"
    ".text\n");
