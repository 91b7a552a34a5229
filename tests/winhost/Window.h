// The host's top-level windows.
#pragma once

#include <windows.h>

namespace winhost {

// A command line from the reader thread; lParam is a malloc'ed, null-terminated copy that
// the window thread frees.
constexpr UINT WM_HOST_COMMAND = WM_APP + 1;

bool registerWindowClass(HINSTANCE instance);

// A visible window whose client area is at (x, y), width by height, in screen coordinates.
// The window's user data is set to `context`.
HWND createHostWindow(HINSTANCE instance, const char* title, RECT client, void* context);

// Makes the window the foreground window; true when it is.
bool bringToForeground(HWND window);

// The client area: its origin in screen coordinates and its size.
struct ClientArea {
    LONG x, y, width, height;
};
ClientArea clientArea(HWND window);

} // namespace winhost
