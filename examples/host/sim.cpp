// zor_example_host on the simulated platform: the README's minimal host in a simulated window,
// where a script stands in for the user: the cursor at (300, 200), Shift held, the left button
// pressed in one frame and released in the next. The README's sink prints the click:
//   click at (300, 200) with shift
#include "example-host.h"

#include <ZORDll/sim/ZORSim.h>

int main() {
    zorsim::reset();
    if (!start(zorsim::createWindow(), zorsim::instance()))
        return 1;
    zorsim::setCursorPos(300, 200);
    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    everyFrame();
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    everyFrame();
    return 0;
}
