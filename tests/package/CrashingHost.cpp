// A host whose sink raises an exception that nothing handles at the first event it receives,
// from inside DealMouse, so that Wine's debugger prints a backtrace through the module
// (crash_backtrace.py).
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

namespace {

constexpr DWORD kSinkException = 0xE05A4F52; // a customer exception code of the test's own

class RaisingSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int, int, unsigned int) override {
        ::RaiseException(kSinkException, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    }
};

} // namespace

int main() {
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    const HWND window = ::CreateWindowA("STATIC", "crashing host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                        0, 0, 200, 200, nullptr, nullptr, instance, nullptr);
    ::SetCursorPos(300, 200); // the first poll reports the move there from (0, 0)
    RaisingSink sink;
    CKBManager keys;
    ZORInputDevice input;
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = &sink;
    init.pKBManager = &keys;
    if (!window || input.Init(&init) != 0)
        return 2;
    input.DealMouse();
    return 0;
}
