#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "tools/wma_run/system/console.h"

void UseBinaryStandardStreams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
}
