// The Windows headers' main header by the name the standard library's
// sources use; Wine's is lower case.
#pragma once
#include <windows.h>
