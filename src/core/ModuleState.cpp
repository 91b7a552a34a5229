/*
 * Defines the module's shared mouse position and release clocks, starting at zero.
 */
#include "ModuleState.h"

ZORInputDevice* ZORInputDevice::sm_pDevice = nullptr;

namespace zordll {

ZORMousePos g_mousePos = {0, 0, 0};
ReleaseClock g_lastLButtonUp = {false, 0};
ReleaseClock g_lastRButtonUp = {false, 0};

} // namespace zordll
