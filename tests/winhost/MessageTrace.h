// What the host's main window receives of the mouse buttons, the horizontal wheel, the focus,
// the activation and the mouse capture, and on request of the keyboard, printed as it arrives,
// so that the driver sees which window a release reached, when the focus went and which poll
// came after a message.
#pragma once

#include <windows.h>

namespace winhost {

// Prints "msg <name> <wParam> <lParam> <time>" (wParam and lParam in hexadecimal, the time
// GetMessageTime's) for the messages traced, the keyboard's (key messages and characters) with
// `keys`; true for those.
bool traceMessage(UINT message, WPARAM wParam, LPARAM lParam, bool keys);

} // namespace winhost
