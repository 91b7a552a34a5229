// What the simulated desktop's C functions share with the replay's.
#pragma once

#include <ZORDll/zordll.h>

namespace zordll {

// Whether a handle holds interfaces of the simulation, which a reset would free under it.
bool devicesOpen();

// Resets the simulation and the module's release clocks, unless devices are open.
int32_t resetSimulation();

} // namespace zordll
