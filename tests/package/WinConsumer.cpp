// A minimal Windows host: a window of its own, the module attached to it, and one poll whose
// move from the screen origin must reach the sink's OnInputMessage and nothing else; then,
// in the keyboard manager's message-fed mode, a click between two polls.
#include "ConsumerChecks.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <cstdio>

namespace {

// Tells apart which table entry the module called: a call that lands on either of the first two
// entries raises wrongEntry, which main requires to stay 0.
class CheckingSink : public ZORInputSink {
public:
    void HostOperation1() override { ++wrongEntry; }
    void HostOperation2() override { ++wrongEntry; }
    void OnInputMessage(unsigned int code, int value, unsigned int) override {
        if (code == IM_MOUSEMOVE) {
            ++moves;
            lastMove = value;
        }
        // A press and a release add one each, so a whole click adds 2.
        clicks += code == IM_LBUTTONDOWN || code == IM_LBUTTONUP;
    }
    int wrongEntry = 0;
    int moves = 0;
    int lastMove = 0;
    int clicks = 0;
};

HWND createWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "ZORDllConsumer";
    if (!::RegisterClassA(&windowClass))
        return nullptr;
    return ::CreateWindowExA(0, windowClass.lpszClassName, "ZORDll consumer",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 320, 240, nullptr, nullptr,
                             instance, nullptr);
}

int fail(const char* what) {
    std::fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

} // namespace

int main() {
    if (!consumer::versionMatches(ZORDLL_PACKAGE_VERSION) || !consumer::sinkTableAsCalled())
        return 1;
#ifdef ZORDLL_PACKAGE_MODULE
    // GetModuleHandleA finds only modules that are already loaded, so this shows which DLL the
    // program was linked to and does not load one itself.
    if (!::GetModuleHandleA(ZORDLL_PACKAGE_MODULE))
        return fail("the build's configuration of the module, " ZORDLL_PACKAGE_MODULE
                    ", is not loaded");
#endif
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    const HWND window = createWindow(instance);
    if (!window)
        return fail("no window");
    CheckingSink sink;
    CKBManager keys;
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bKeyboard = init.bMouse = 1;
    init.pSink = &sink;
    init.pKBManager = &keys;
    // Declared after sink and keys, whose addresses init carries, so that it is destroyed before
    // them on every return.
    ZORInputDevice device;
    if (device.Init(&init) != 0)
        return fail("Init failed");
    ::SetCursorPos(40, 30);
    if (device.DealMouse() != 0)
        return fail("DealMouse failed");
    // The expected value is built from the position the device holds, not from the 40 and 30 given
    // to SetCursorPos.
    const POINT* cursor = device.GetCursorPos();
    // A move packs y into the high 16 bits and x into the low 16: (40, 30) gives 0x001E0028. The
    // mask keeps the sign bits of a negative x out of y's half, and the unsigned casts keep the
    // shift well defined for a negative y.
    const int expected = static_cast<int>((static_cast<unsigned>(cursor->y) << 16) |
                                          (static_cast<unsigned>(cursor->x) & 0xFFFFu));
    // clicks must still be 0 here, because the check after the message-fed click compares the
    // total with 2.
    if (sink.wrongEntry || sink.moves != 1 || sink.lastMove != expected || sink.clicks) {
        std::fprintf(stderr, "consumer: %d host calls, %d moves, last 0x%08X at (%ld, %ld)\n",
                     sink.wrongEntry, sink.moves, static_cast<unsigned>(sink.lastMove),
                     static_cast<long>(cursor->x), static_cast<long>(cursor->y));
        return 1;
    }
    // Both messages are handed over before either poll, so the button is already up again when
    // DealMouse first runs. Two polls follow, and by the end of them both the press and the
    // release must have reached the sink.
    keys.OnWindowMessage(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    keys.OnWindowMessage(window, WM_LBUTTONUP, 0, 0);
    device.DealMouse();
    device.DealMouse();
    if (!keys.IsWindowMessageMode() || sink.clicks != 2)
        return fail("the message-fed click did not arrive as a press and a release");
    keys.EndWindowMessageMode();
    // The device is released while the window it was set up with still exists.
    device.Release();
    ::DestroyWindow(window);
    std::printf("consumer: a move to (%ld, %ld) reached OnInputMessage, ok\n",
                static_cast<long>(cursor->x), static_cast<long>(cursor->y));
    return 0;
}
