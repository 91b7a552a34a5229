// Built into the module for the simulated platform only (src/CMakeLists.txt).
#include <ZORDll/sim/ZORSimModule.h>

#include "ModuleState.h"

void zorsim::resetReleaseClocks() {
    zordll::g_lastLButtonUp = zordll::ReleaseClock{false, 0};
    zordll::g_lastRButtonUp = zordll::ReleaseClock{false, 0};
}
