// Loads and unloads the module and starts and joins a thread while it is loaded, so that
// its entry point runs for process and thread attach and detach.
#pragma once

#include <string>

namespace winhost {

// Empty on success, else what failed.
std::string checkLifecycle();

} // namespace winhost
