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

// The devices whose last DealMouse made its frame from the keyboard manager's messages
// (CKBManager::SetFrameFromMessages): the next one asks the manager first, before the mouse
// read it then leaves out. Eight at a time: a device past them makes its frames as without the
// setting. A device leaves the table when a DealMouse finds the setting off, and when it is
// destroyed.
constexpr int kFramedDevices = 8;
extern int g_framedCount;
extern const void* g_framedDevices[kFramedDevices];

bool searchFramed(const void* device);
// Enters the device into the table, when it has room, or takes it out.
void setFramed(const void* device, bool framed);

// While no device is in the table, finding that out costs one comparison.
inline bool wasFramed(const void* device) {
    return g_framedCount != 0 && searchFramed(device);
}

} // namespace zordll
