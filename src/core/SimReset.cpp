// What the module keeps for the whole process, put back as a fresh process has it by
// zorsim::reset(). Built into the module for the simulated platform only (src/CMakeLists.txt).
#include <ZORDll/sim/ZORSimModule.h>

#include "../platform/sim/ResetHooks.h"
#include "ModuleState.h"

void zorsim::resetReleaseClocks() {
    zordll::g_lastLButtonUp = zordll::ReleaseClock{false, 0};
    zordll::g_lastRButtonUp = zordll::ReleaseClock{false, 0};
}

namespace {

// The release clocks and the mouse record every device shares. The newest device
// (GetDevice) is left alone: it is the host's object, and null once the host destroyed it.
void forgetModuleState() {
    zorsim::resetReleaseClocks();
    zordll::g_mousePos = ZORMousePos{0, 0, 0};
}

// Registers the hook as the module is loaded.
struct ResetRegistration {
    ResetRegistration() { zorsim::detail::onReset(forgetModuleState); }
} g_registration;

} // namespace
