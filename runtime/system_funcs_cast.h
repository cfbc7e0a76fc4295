// The adapters' conversion of the function object to the host's
// CSystemFuncs, whose members Close and PlotNumeric they call.
#ifndef WMA_RUNTIME_SYSTEM_FUNCS_CAST_H_
#define WMA_RUNTIME_SYSTEM_FUNCS_CAST_H_

#include <typeinfo>

#include "host/sys_funcs.h"

// funcs as a CSystemFuncs, or null when it is null or an object of another
// class: the result of dynamic_cast<CSystemFuncs*>(funcs), always.
//
// Fast path for the object Execute makes, a CSystemFuncs exactly: one
// compare of type information addresses, where the full cast walks the
// class hierarchy. Equal addresses prove the type; any other object, a
// class derived from CSystemFuncs included, takes the full cast.
inline CSystemFuncs* AsSystemFuncs(CSysFuncBase* funcs) {
  if (funcs == nullptr) return nullptr;
  if (&typeid(*funcs) == &typeid(CSystemFuncs)) return static_cast<CSystemFuncs*>(funcs);
  return dynamic_cast<CSystemFuncs*>(funcs);
}

#endif  // WMA_RUNTIME_SYSTEM_FUNCS_CAST_H_
