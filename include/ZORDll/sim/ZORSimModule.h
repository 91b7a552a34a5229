/// \file
/// \brief What the module adds on the simulated platform for hosts' tests.
///
/// Defined by the module (ZORDll::ZORDll), not by ZORSim, and only where the module is built
/// for the simulation: the Windows module has none of it.
#pragma once

#include <ZORDll/ZORExport.h>

namespace zorsim {

/// \brief Puts the module's process-wide release clocks back to not yet started, as a fresh
/// process has them.
///
/// The next release of each button then only starts its clock, so it is a single click
/// whatever the tick count and the double-click time, as the first release in a fresh
/// process is. zorsim::reset() does the same, with the rest of the module's state, so
/// zorreplay::Session::open, which resets the simulation, starts every session so.
ZORDLL_API void resetReleaseClocks();

} // namespace zorsim
