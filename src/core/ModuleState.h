// Module-wide state shared by every device in the process. All of it is constant-initialised
// (zero), so no constructor of the module's own runs at load.
#pragma once

#include <ZORDll/ZORInput.h>

namespace zordll {

// Tick count of a button's last release, set on the first release in the process.
struct ReleaseClock {
    bool started;
    DWORD last;
};

extern ZORMousePos g_mousePos;
extern ReleaseClock g_lastLButtonUp;
extern ReleaseClock g_lastRButtonUp;

} // namespace zordll
