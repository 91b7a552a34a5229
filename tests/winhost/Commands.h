// The host's commands: read from stdin, one a line, on a thread of their own, and run on the
// window thread, where every call into the module is made.
#pragma once

#include "Host.h"

namespace winhost {

// Starts the reader thread. It posts each line to `target` as WM_HOST_COMMAND and, at the
// end of input, a "quit".
bool startCommandReader(HWND target);

// Runs one command line and prints its reply.
void runCommand(Host& host, const char* line);

} // namespace winhost
