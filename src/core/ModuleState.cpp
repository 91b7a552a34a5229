/*
 * Defines the state that all devices in the process share, with the small table of framed devices
 * that setFramed edits and searchFramed scans.
 */
#include "ModuleState.h"

ZORInputDevice* ZORInputDevice::sm_pDevice = nullptr;

namespace zordll {

ZORMousePos g_mousePos = {0, 0, 0};
ReleaseClock g_lastLButtonUp = {false, 0};
ReleaseClock g_lastRButtonUp = {false, 0};

int g_framedCount = 0;
const void* g_framedDevices[kFramedDevices] = {};

bool searchFramed(const void* device) {
    for (const void* entry : g_framedDevices)
        if (entry == device)
            return true;
    return false;
}

void setFramed(const void* device, bool framed) {
    // Entering looks for an empty slot, leaving for the device's own. Without a match nothing
    // changes, so the count stays equal to the slots in use.
    const void* const from = framed ? nullptr : device;
    for (const void*& entry : g_framedDevices)
        if (entry == from) {
            entry = framed ? device : nullptr;
            g_framedCount += framed ? 1 : -1;
            return;
        }
}

} // namespace zordll
