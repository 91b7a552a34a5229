// The host's top-level windows.
#pragma once

#include <windows.h>

#include <string>

namespace winhost {

// A command line from the reader thread; lParam is a std::string* the window thread owns.
constexpr UINT WM_HOST_COMMAND = WM_APP + 1;

bool registerWindowClass(HINSTANCE instance);

// A visible window whose client area is at (x, y), width by height, in screen coordinates.
// The window's user data is set to `context`.
HWND createHostWindow(HINSTANCE instance, const std::string& title, RECT client, void* context);

// Makes the window the foreground window; true when it is.
bool bringToForeground(HWND window);

// "x y width height" of the client area in screen coordinates.
std::string clientAreaText(HWND window);

} // namespace winhost
