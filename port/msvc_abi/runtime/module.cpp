// A module's initializer tables, its atexit table and the small data that
// every module of Microsoft's ABI carries.
#include "module.h"

#include <corecrt_startup.h>
#include <isa_availability.h>
#include <stdlib.h>
#include <typeinfo>

extern "C" {

// The UCRT's start-up functions that Wine's headers leave undeclared.
_ACRTIMP void __cdecl _initterm(_PVFV* first, _PVFV* last);
_ACRTIMP int __cdecl _initterm_e(_PIFV* first, _PIFV* last);
_VCRTIMP void __cdecl __std_type_info_destroy_list(__type_info_node* root);

// The compiler puts pointers to C++ dynamic initializers in .CRT$XCU and C
// initializers in .CRT$XIU; the linker sorts the sections by name, so these
// markers bound each table.
#pragma section(".CRT$XIA", long, read)
#pragma section(".CRT$XIZ", long, read)
#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)
__declspec(allocate(".CRT$XIA")) _PIFV __xi_a[] = {nullptr};
__declspec(allocate(".CRT$XIZ")) _PIFV __xi_z[] = {nullptr};
__declspec(allocate(".CRT$XCA")) _PVFV __xc_a[] = {nullptr};
__declspec(allocate(".CRT$XCZ")) _PVFV __xc_z[] = {nullptr};

// Tells the linker that the module uses floating point.
int _fltused = 0x9875;

// The instruction-set level the standard library may assume (see
// <isa_availability.h>).
int __isa_available = __ISA_AVAILABLE_SSE2;

// Type names this module undecorated through type_info::name(). The list
// head is an SLIST_HEADER, 8 bytes and 8-aligned on 32-bit Windows.
struct __type_info_node {
  alignas(8) unsigned long long Header;
};
__type_info_node __type_info_root_node = {};

}  // extern "C"

namespace {
// Functions registered with atexit by this module: static destructors,
// among them. A DLL runs them when it unloads, not when the process exits.
_onexit_table_t ModuleExitTable;
}  // namespace

extern "C" int __cdecl atexit(_PVFV function) {
  return _register_onexit_function(&ModuleExitTable, reinterpret_cast<_onexit_t>(function)) == 0 ? 0 : -1;
}

extern "C" _onexit_t __cdecl _onexit(_onexit_t function) {
  return _register_onexit_function(&ModuleExitTable, function) == 0 ? function : nullptr;
}

bool InitializeModule() {
  if (_initialize_onexit_table(&ModuleExitTable) != 0) return false;
  if (_initterm_e(__xi_a, __xi_z) != 0) return false;
  _initterm(__xc_a, __xc_z);
  return true;
}

void __cdecl ShutDownModule() {
  _execute_onexit_table(&ModuleExitTable);
  __std_type_info_destroy_list(&__type_info_root_node);
}
