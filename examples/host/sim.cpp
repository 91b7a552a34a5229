// zor_example_host on the simulated platform: the README's minimal host in a simulated window,
// where a script stands in for the user. Between two frames the window receives a click at
// (300, 200) with Shift held, and a tap of space, both over before the second frame, which
// reports them:
//   space
//   click at (300, 200) with shift
#include "example-host.h"

#include <ZORDll/sim/ZORSim.h>

int main() {
    zorsim::reset();
    const HWND window = zorsim::createWindow();
    zorsim::setWindowProcedure(onWindowMessage);
    if (!start(window, zorsim::instance()))
        return 1;
    zorsim::setCursorPos(300, 200);
    everyFrame();
    const POINT at = {300, 200}; // the client area is at the screen's origin
    const LPARAM client = static_cast<LPARAM>(at.y << 16 | at.x);
    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    zorsim::sendMessage(window, WM_LBUTTONDOWN, 0, client, 1000, at);
    zorsim::sendMessage(window, WM_LBUTTONUP, 0, client, 1040, at);
    zorsim::setVirtualKey(VK_SHIFT, 0);
    zorsim::sendMessage(window, WM_KEYDOWN, VK_SPACE, zorsim::keyParam(0x39, true), 1100, at);
    zorsim::sendMessage(window, WM_KEYUP, VK_SPACE, zorsim::keyParam(0x39, false), 1150, at);
    everyFrame();
    return 0;
}
