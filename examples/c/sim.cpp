// zor_example_c_host on the simulated platform: the README's minimal C host in a simulated
// window, where a script stands in for the user: the cursor at (300, 200), Shift held, the
// left button pressed in one frame and released in the next. The C host prints the click:
//   click at (300, 200) with shift
// The simulation is scripted in C++ (ZORDll/sim/ZORSim.h); the host itself is C.
#include <ZORDll/sim/ZORSim.h>

extern "C" { // the README's minimal C host
int start(void* window, void* instance);
void everyFrame(void);
void stop(void);
}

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
    stop();
    return 0;
}
