// A plug-in whose Execute runs out of memory, for the runner's exit code 6.
#include <new>

#include "host/qv_base_data.h"
#include "plugin/export.h"

extern "C" WMA_EXPORT void Execute(CQvBaseData* /*data*/) { throw std::bad_alloc(); }
