#include "tools/wma_run/console.h"

// POSIX streams carry bytes unchanged.
void UseBinaryStandardStreams() {}
