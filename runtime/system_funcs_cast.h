// The adapters' conversion of the function object to the host's
// CSystemFuncs, whose members Close and PlotNumeric they call.
#ifndef WMA_RUNTIME_SYSTEM_FUNCS_CAST_H_
#define WMA_RUNTIME_SYSTEM_FUNCS_CAST_H_

#include <typeinfo>

#include "host/sys_funcs.h"
#include "runtime/compiler_hints.h"

// funcs as a CSystemFuncs, or null when it is null or an object of another
// class: the result of dynamic_cast<CSystemFuncs*>(funcs), always.
//
// Fast path for the object Execute makes, a CSystemFuncs exactly: where the
// plug-in shares the host library's type information (ELF), one address
// compare proves the type; where it holds a copy of its own (a Windows DLL),
// type_info's equality compares the names. Any other object, a class
// derived from CSystemFuncs included, takes the full cast.
inline CSystemFuncs* AsSystemFuncs(CSysFuncBase* funcs) {
  if (funcs == nullptr) return nullptr;
  const std::type_info& type = typeid(*funcs);
  if (WMA_LIKELY(&type == &typeid(CSystemFuncs)) || type == typeid(CSystemFuncs)) {
    return static_cast<CSystemFuncs*>(funcs);
  }
  return dynamic_cast<CSystemFuncs*>(funcs);
}

#endif  // WMA_RUNTIME_SYSTEM_FUNCS_CAST_H_
