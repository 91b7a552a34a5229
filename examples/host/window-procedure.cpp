// The example host's window procedure, compiled for Windows and for the simulation alike. The
// README's onWindowMessage comes first, for every message, so that the keyboard manager keeps
// the clicks that fall between two frames; then the host's own handling, here the end of the
// program when the window is destroyed; every other message goes to the platform's default.
#include "example-host.h"

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    onWindowMessage(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        windowDestroyed();
        return 0;
    }
    return defaultWindowProcedure(window, message, wParam, lParam);
}
