// The benchmark's window: a visible top-level window brought to the foreground, since the
// devices are opened for foreground access.
#pragma once

#include <windows.h>

namespace bench {

// A window whose client area is at (x, y), width by height, in screen coordinates; null
// when it cannot be made.
HWND createBenchWindow(HINSTANCE instance, int x, int y, int width, int height);

// Makes the window the foreground window, trying for up to `timeoutMs`; true when it is.
bool waitForForeground(HWND window, DWORD timeoutMs);

// Handles every message waiting for this thread.
void pumpMessages();

} // namespace bench
