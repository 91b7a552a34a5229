// A minimal host on the simulated platform: one click must arrive as a press and a release,
// and so must a click between two polls in the keyboard manager's message-fed mode.
#include "ConsumerChecks.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/sim/ZORSim.h>

#include <cstdio>

namespace {

class CountingSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int code, int, unsigned int) override {
        presses += code == IM_LBUTTONDOWN;
        releases += code == IM_LBUTTONUP;
    }
    int presses = 0;
    int releases = 0;
};

} // namespace

int main() {
    if (!consumer::versionMatches(ZORDLL_PACKAGE_VERSION) || !consumer::sinkTableAsCalled())
        return 1;
    zorsim::reset();
    CountingSink sink;
    CKBManager keys;
    ZORInputInit init;
    init.hWnd = zorsim::createWindow();
    init.hInstance = zorsim::instance();
    init.bKeyboard = init.bMouse = 1;
    init.pSink = &sink;
    init.pKBManager = &keys;
    {
        ZORInputDevice device;
        if (device.Init(&init) != 0 || ZORInputDevice::GetDevice() != &device)
            return 1;
        zorsim::setVirtualKey(VK_LBUTTON, 0x80);
        device.DealMouse();
        zorsim::setVirtualKey(VK_LBUTTON, 0);
        device.DealMouse();
        keys.OnWindowMessage(init.hWnd, WM_LBUTTONDOWN, 0, 0);
        keys.OnWindowMessage(init.hWnd, WM_LBUTTONUP, 0, 0);
        device.DealMouse();
        device.DealMouse();
        if (!keys.IsWindowMessageMode())
            return 1;
        keys.EndWindowMessageMode();
    }
    const bool ok = sink.presses == 2 && sink.releases == 2 && zorsim::liveInterfaces() == 0;
    std::printf("consumer: %d press, %d release, %s\n", sink.presses, sink.releases,
                ok ? "ok" : "FAILED");
    return ok ? 0 : 1;
}
