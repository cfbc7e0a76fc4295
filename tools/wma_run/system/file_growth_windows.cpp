#define WIN32_LEAN_AND_MEAN
#include <windows.h>


#include "tools/wma_run/system/file_growth.h"

namespace {

// Between two looks at the file, and at the stop: polling, which is
// enough here, costs a wake-up this often.
constexpr DWORD LookEveryMilliseconds = 4;

}  // namespace

// No notification is asked for here (Notify_ stays -1): the watch only
// looks.
CGrowthWatch::CGrowthWatch(const std::string& path) noexcept { static_cast<void>(path); }

CGrowthWatch::~CGrowthWatch() = default;

void CGrowthWatch::Wait(const CReadStop& stop) noexcept {
  if (Notify_ < 0 && !stop.Stopped()) Sleep(LookEveryMilliseconds);
}
