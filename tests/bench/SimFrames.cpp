// Runs frames of the module on the simulation, for callgrind to count: each frame is one
// GainKeyBoardState and one DealMouse, as a host's loop makes them.
//
//   zordll_sim_frames rest|move FRAMES
//
// "rest" keeps the input still; "move" moves the cursor diagonally by 3 pixels every frame,
// so that every frame sends IM_MOUSEMOVE. The input is set between the frames, outside the
// module's calls.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/sim/ZORSim.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class CountingSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int, int, unsigned int) override { ++events; }
    unsigned long events = 0;
};

int usage() {
    std::fprintf(stderr, "usage: zordll_sim_frames rest|move FRAMES\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return usage();
    const bool move = std::strcmp(argv[1], "move") == 0;
    const long frames = std::strtol(argv[2], nullptr, 10);
    if ((!move && std::strcmp(argv[1], "rest") != 0) || frames <= 0)
        return usage();

    zorsim::reset();
    CountingSink sink;
    CKBManager keys;
    ZORInputInit init;
    init.hWnd = zorsim::createWindow();
    init.hInstance = zorsim::instance();
    init.bKeyboard = init.bMouse = 1;
    init.pSink = &sink;
    init.pKBManager = &keys;
    ZORInputDevice device;
    if (device.Init(&init) != 0) {
        std::fprintf(stderr, "Init failed\n");
        return 1;
    }
    zorsim::setCursorPos(0, 0); // where the device's first frame measures from

    int keysDown = 0;
    for (long i = 0; i < frames; ++i) {
        if (move) {
            const LONG at = static_cast<LONG>(i % 256) * 3;
            zorsim::setCursorPos(at, at);
        }
        keysDown += device.GainKeyBoardState() == 0 && device.IsDown(0x1E);
        device.DealMouse();
    }
    device.Release();
    std::printf("%ld frames, %lu events, %d with a key down\n", frames, sink.events, keysDown);
    return 0;
}
