// DealMouse sees button presses only on the thread that takes the window's input messages:
// the keyboard manager reads that thread's input state. A press injected into the window is
// seen by a poll on the pumping thread and not by a poll on a worker thread.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <cstdio>

namespace {

class PressCounter : public ZORInputSink {
public:
    void OnInputMessage(unsigned int code, int, unsigned int) override {
        presses += code == IM_LBUTTONDOWN;
    }
    int presses = 0;
};

DWORD WINAPI pollDevice(LPVOID device) {
    static_cast<ZORInputDevice*>(device)->DealMouse();
    return 0;
}

// One DealMouse on a thread of its own; the calling thread waits, so calls stay one at a time.
bool pollOnWorker(ZORInputDevice& device) {
    HANDLE thread = ::CreateThread(nullptr, 0, pollDevice, &device, 0, nullptr);
    if (!thread)
        return false;
    const bool joined = ::WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    ::CloseHandle(thread);
    return joined;
}

// Handles what is queued for a while, so that injected input has arrived.
void pumpMessages() {
    for (int i = 0; i < 20; ++i) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::Sleep(10);
    }
}

bool injectLeftButton(DWORD flag) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    return ::SendInput(1, &input, sizeof input) == 1;
}

HWND createWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = ::DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "ZORDllPumpThreadTest";
    if (!::RegisterClassA(&windowClass))
        return nullptr;
    return ::CreateWindowExA(0, windowClass.lpszClassName, "pump thread test",
                             WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             instance, nullptr);
}

int fail(const char* what, int presses) {
    std::fprintf(stderr, "pump thread test: %s (%d presses)\n", what, presses);
    return 1;
}

} // namespace

int main() {
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    const HWND window = createWindow(instance);
    if (!window)
        return fail("no window", 0);
    ::SetForegroundWindow(window);
    ::SetCursorPos(200, 150); // over the window, which gets the button's messages
    pumpMessages();
    PressCounter sink;
    CKBManager keys;
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bMouse = 1;
    init.pSink = &sink;
    init.pKBManager = &keys;
    ZORInputDevice device;
    if (device.Init(&init) != 0)
        return fail("Init failed", 0);
    device.DealMouse();
    if (!injectLeftButton(MOUSEEVENTF_LEFTDOWN))
        return fail("SendInput failed", 0);
    pumpMessages();
    if (!pollOnWorker(device) || sink.presses != 0)
        return fail("a poll on a worker thread saw the press", sink.presses);
    device.DealMouse();
    const int presses = sink.presses;
    injectLeftButton(MOUSEEVENTF_LEFTUP);
    pumpMessages();
    device.Release();
    ::DestroyWindow(window);
    if (presses != 1)
        return fail("the poll on the pumping thread missed the press", presses);
    std::printf("pump thread test: the press was seen on the pumping thread only, ok\n");
    return 0;
}
