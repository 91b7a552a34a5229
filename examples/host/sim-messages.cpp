// zor_example_host_messages: the example host's window procedure on the simulated platform,
// called by zorsim::sendMessage as Windows calls it, each message with its own time and place.
// Between two frames the window, whose client area is at (100, 50) on the screen, receives two
// quick left clicks, the first with Shift held, a move and a wheel turn; then it is destroyed.
// The README's sink prints both clicks at the next frame, where they happened:
//   click at (140, 80) with shift
//   click at (160, 80)
// and the program fails unless the procedure passed every other message on to the platform
// (the six sent, and the WM_CAPTURECHANGED of the frame: the keyboard manager holds the mouse
// capture while a button is down and gives it back at the frame after every button is up) and
// ended the frame loop at WM_DESTROY.
#include "example-host.h"

#include <ZORDll/sim/ZORSim.h>

#include <stdio.h>

namespace {

int passedOn = 0;
bool destroyed = false;

// A message as the window receives it, at `time`, the cursor at the client position given.
void send(HWND window, UINT message, WPARAM wParam, int x, int y, DWORD time) {
    zorsim::sendMessage(window, message, wParam, MAKELPARAM(x, y), time, POINT{100 + x, 50 + y});
}

} // namespace

// The simulation has no default handling: the test counts what reaches it.
LRESULT defaultWindowProcedure(HWND, UINT, WPARAM, LPARAM) {
    ++passedOn;
    return 0;
}

void windowDestroyed() {
    destroyed = true;
}

int main() {
    zorsim::reset();
    const HWND window = zorsim::createWindow();
    zorsim::setClientOrigin(window, 100, 50);
    if (!start(window, zorsim::instance()))
        return 1;
    zorsim::setWindowProcedure([](HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
        windowProcedure(w, message, wParam, lParam);
    });

    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    send(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, 40, 30, 1000);
    send(window, WM_LBUTTONUP, MK_SHIFT, 40, 30, 1040);
    zorsim::setVirtualKey(VK_SHIFT, 0);
    send(window, WM_MOUSEMOVE, 0, 60, 30, 1100);
    send(window, WM_LBUTTONDOWN, MK_LBUTTON, 60, 30, 1700);
    send(window, WM_LBUTTONUP, 0, 60, 30, 1740);
    zorsim::sendMessage(window, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(160, 80),
                        1800, POINT{160, 80});
    zorsim::setTickCount(1850);
    zorsim::setCursorPos(160, 80);
    everyFrame();

    send(window, WM_DESTROY, 0, 0, 0, 1900);
    if (passedOn != 7 || !destroyed) {
        fprintf(stderr, "zor_example_host_messages: %d messages passed on (7 expected), %s\n",
                passedOn, destroyed ? "destroyed" : "not destroyed");
        return 1;
    }
    return 0;
}
