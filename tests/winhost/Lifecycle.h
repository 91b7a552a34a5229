// Loads and unloads the module and starts and joins a thread while it is loaded, so that
// its entry point runs for process and thread attach and detach.
#pragma once

namespace winhost {

// Runs the check and prints "lifecycle ok", or "lifecycle fail <what failed>".
void reportLifecycle();

} // namespace winhost
