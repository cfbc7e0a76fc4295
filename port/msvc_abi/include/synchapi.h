// Wine's <synchapi.h>, which uses the base Windows types without including
// them (the Windows SDK's includes them first).
#pragma once
#include <windows.h>
#include_next <synchapi.h>
