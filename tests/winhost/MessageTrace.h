// What the host's main window receives of the mouse buttons, the focus, the activation and
// the mouse capture, printed as it arrives, so that the driver sees which window a release
// reached and when the focus went.
#pragma once

#include <windows.h>

namespace winhost {

// Prints "msg <name> <wParam> <lParam>" (both in hexadecimal) for the messages traced.
void traceMessage(UINT message, WPARAM wParam, LPARAM lParam);

} // namespace winhost
