// A library that is not a formula plug-in: it exports no Execute.
#include "plugin/export.h"

extern "C" WMA_EXPORT int NotExecute() { return 1; }
