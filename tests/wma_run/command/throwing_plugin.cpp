// A plug-in whose Execute throws, for the runner's failure path.
#include <stdexcept>

#include "host/qv_base_data.h"
#include "plugin/export.h"

extern "C" WMA_EXPORT void Execute(CQvBaseData* /*data*/) { throw std::runtime_error("test plug-in: no prices today"); }
