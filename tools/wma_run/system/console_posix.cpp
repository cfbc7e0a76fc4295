#include "tools/wma_run/system/console.h"

// POSIX streams carry bytes unchanged.
void UseBinaryStandardStreams() {}
