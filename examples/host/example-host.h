// What the example host's files share: the README's minimal host (minimal-host.cpp), and the
// window procedure (window-procedure.cpp) with what each platform's program gives it.
#pragma once

#include <ZORDll/ZORPlatform.h> // <windows.h>, or the simulation's Win32 names

// The README's minimal host.
bool start(HWND window, HINSTANCE instance);
void onWindowMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
void everyFrame();

// The window procedure, the same on Windows and on the simulation.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The program's part: what becomes of a message the procedure leaves to the platform
// (DefWindowProcA on Windows), and the end of the frame loop once the window is destroyed.
LRESULT defaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void windowDestroyed();
