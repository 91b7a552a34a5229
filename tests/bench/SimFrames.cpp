// Runs frames of the module on the simulation, for callgrind to count: each frame is one
// GainKeyBoardState and one DealMouse, as a host's loop makes them.
//
//   zordll_sim_frames rest|move FRAMES
//   zordll_sim_frames fed WAITING FRAMES
//   zordll_sim_frames frame rest|WAITING FRAMES
//
// "rest" keeps the input still; "move" moves the cursor diagonally by 3 pixels every frame,
// so that every frame sends IM_MOUSEMOVE. "fed" moves it the same way with the keyboard
// manager in the message-fed mode: before each frame its window procedure gets WAITING left
// button messages, presses and releases in turn, along the cursor's way since the last frame,
// and one WM_MOUSEMOVE, which the manager ignores. "frame" is "fed" with the manager making
// the polls from the window's messages (SetFrameFromMessages): the WM_MOUSEMOVE is at the
// cursor's new place, where the poll takes it from; "frame rest" sends one move before the
// first frame and then nothing, so that every poll takes the cursor and the key state the
// messages left. The input is set and the messages are sent between the frames, outside the
// module's calls; pushButton and passMove are the calls that take the messages, for callgrind
// to count them apart.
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
    std::fprintf(stderr, "usage: zordll_sim_frames rest|move FRAMES\n"
                         "       zordll_sim_frames fed WAITING FRAMES\n"
                         "       zordll_sim_frames frame rest|WAITING FRAMES\n");
    return 2;
}

// Client coordinates as a button message's lParam carries them; the window's client area is
// at the screen's origin.
LPARAM client(LONG x, LONG y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                               (static_cast<unsigned>(x) & 0xFFFF));
}

// A button message, which pushes a transition.
[[gnu::noinline]] void pushButton(CKBManager& keys, HWND window, UINT msg, LPARAM at) {
    keys.OnWindowMessage(window, msg, 0, at);
}

// WM_MOUSEMOVE, which the simulation's header does not name: it has no use for it.
constexpr UINT kMouseMove = 0x0200;

// A message the manager takes no transition from.
[[gnu::noinline]] void passMove(CKBManager& keys, HWND window, LPARAM at) {
    keys.OnWindowMessage(window, kMouseMove, 0, at);
}

// The WAITING button messages and the move to `moveTo` before a frame, from the last frame's
// cursor towards the next; `down` is whether the left button is down, and is left as they
// leave it.
void sendMessages(CKBManager& keys, HWND window, int waiting, LONG from, LPARAM moveTo,
                  bool& down) {
    for (int i = 0; i < waiting; ++i) {
        const LPARAM at = client(from + i, from);
        pushButton(keys, window, down ? WM_LBUTTONUP : WM_LBUTTONDOWN, at);
        down = !down;
    }
    passMove(keys, window, moveTo);
}

// A count of at least `least`, all of `text`; -1 when it is not one.
long countOf(const char* text, long least) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= least ? value : -1;
}

} // namespace

int main(int argc, char** argv) {
    const bool framed = argc == 4 && std::strcmp(argv[1], "frame") == 0;
    const bool fed = framed || (argc == 4 && std::strcmp(argv[1], "fed") == 0);
    if (argc != 3 && !fed)
        return usage();
    const bool framedAtRest = framed && std::strcmp(argv[2], "rest") == 0;
    const bool move = (fed && !framedAtRest) || std::strcmp(argv[1], "move") == 0;
    const long waiting = fed && !framedAtRest ? countOf(argv[2], 0) : 0;
    const long frames = countOf(argv[argc - 1], 1);
    if ((!move && !framedAtRest && std::strcmp(argv[1], "rest") != 0) || frames < 0 ||
        waiting < 0 || waiting > CKB_TRANSITION_CAPACITY)
        return usage();

    zorsim::reset();
    CountingSink sink;
    CKBManager keys;
    ZORInputInit init;
    const HWND window = zorsim::createWindow();
    init.hWnd = window;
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
    if (fed) {
        // The window procedure forwards every message, WM_CAPTURECHANGED included, as a host's
        // does. The first message, which starts the mode, is not one of those counted.
        zorsim::setWindowProcedure([&keys](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            keys.OnWindowMessage(w, msg, wParam, lParam);
        });
        if (framed && !keys.SetFrameFromMessages(true)) {
            std::fprintf(stderr, "SetFrameFromMessages failed\n");
            return 1;
        }
        keys.OnWindowMessage(window, kMouseMove, 0, client(0, 0));
    }

    int keysDown = 0;
    bool down = false;
    LONG last = 0;
    for (long i = 0; i < frames; ++i) {
        if (move) {
            const LONG at = static_cast<LONG>(i % 256) * 3;
            if (fed) {
                zorsim::advanceTicks(16);
                sendMessages(keys, window, static_cast<int>(waiting), last,
                             framed ? client(at, at) : client(last + waiting, last), down);
            }
            zorsim::setCursorPos(at, at);
            last = at;
        }
        keysDown += device.GainKeyBoardState() == 0 && device.IsDown(0x1E);
        device.DealMouse();
    }
    device.Release();
    std::printf("%ld frames, %lu events, %d with a key down, %lu transitions dropped\n", frames,
                sink.events, keysDown, keys.DroppedTransitions());
    return 0;
}
