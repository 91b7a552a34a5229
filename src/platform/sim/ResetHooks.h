// What the libraries built on the simulation keep for the whole process, forgotten at
// zorsim::reset(): each library registers, as it is loaded, a function that puts its own
// state back as a fresh process has it. Not installed: the module and TalUtil use it.
#pragma once

#include <ZORDll/sim/SimWin32.h>

namespace zorsim::detail {

using ResetHook = void (*)();

// Has every later reset() call `hook` once the simulation's own state is reset; a hook
// given again is kept once. Up to four hooks.
ZORSIM_API void onReset(ResetHook hook);

} // namespace zorsim::detail
