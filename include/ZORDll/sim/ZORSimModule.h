// What the module adds on the simulated platform for hosts' tests. These functions are
// defined by the module (ZORDll::ZORDll), not by ZORSim, and exist only where the module is
// built for the simulation; the Windows module has none of them.
#pragma once

#include <ZORDll/ZORExport.h>

namespace zorsim {

// Puts the module's process-wide release clocks back as a fresh process has them: not yet
// started. The next release of each button then only starts its clock, so it is a single
// click whatever the tick count and the double-click time, as the first release in a fresh
// process is. The replay library calls it when it opens a session.
ZORDLL_API void resetReleaseClocks();

} // namespace zorsim
