// A host's translation unit that uses every public member of the installed headers, for
// check_headers.py: it must compile without a warning under each set of MSVC options a host
// may choose, and every name it refers to must be found in the import libraries. It is
// linked, never run.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/ZORRecorder.h>
#include <ZORDll/ZORVersion.h>

#include <new>

#include <stdio.h>

namespace {

// The override makes the compile fail if the sink's callback changes its parameters. The
// conversions below match their signedness: %u for the code and the modifiers, %d for the value.
class CheckSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        fprintf(stdout, "%u %d %u\n", code, value, modifiers);
    }
};

// A host's device reaches the protected members.
class CheckDevice : public ZORInputDevice {
public:
    int UseProtected() {
        DebugMSG("file", "function", "message", __LINE__);
        // When run, && would stop at the first false result, but the code still refers to all
        // three names, which is what the link needs.
        const bool opened = CreateDevice() && InitKeyBoard() && InitMouse();
        return opened && sm_pDevice == this ? 1 : 0;
    }
};

class CheckObject : public ZORObject {
public:
    int Init(void*) override { return 0; }
    int Release() override { return 0; }
    int Clear() override { return 0; }
};

#if defined(__cpp_aligned_new)
// Alignment 64 is above what plain operator new promises, so new and delete of this class look
// first for the overloads that take std::align_val_t. The feature test leaves the class out where
// the language mode has no such overloads.
class AlignedDevice : public ZORInputDevice {
public:
    alignas(64) int lanes[16] = {};
};
#endif

int useKeyboard(ZORInputDevice& device) {
    unsigned char keys[2] = {0x1D, 0x2E};
    device.KeyAcquire();
    // Each result is added into the return value so that none is left unused; the sum itself has
    // no meaning.
    const int state = device.GainKeyBoardState() + device.IsDown(0x39) + device.IsKeyDown(keys, 2);
    device.KeyUnAcquire();
    return state + (device.SetKeyboardLevel(6) ? 1 : 0) + device.GetKeyStatePtr()[0];
}

int useMouse(ZORInputDevice& device) {
    ZORMousePos pos = {0, 0, 0};
    ZORMousePos copy = pos;
    // The declaration above uses copy construction, this line assignment from what the returned
    // pointer refers to.
    copy = *device.GetMousePos(&pos);
    device.SetMousePrecision(2);
    device.stopmouseAcquire();
    device.resumemouseAcquire();
    const long results = device.GainMouseState() + device.GainInputState() + device.MouseAcquire() +
                         device.MouseUnAcquire() + device.DealMouse();
    return static_cast<int>(results) + copy.x + (device.SetMouseLevel(6) ? 1 : 0) +
           (device.SetMouseMode(false) ? 1 : 0) + device.IsMouseAbs() + device.IsMSDown(0) +
           device.GetCursorPos()->x + device.GetMousePrecision() +
           device.IsFullEndDoubleButtonDown();
}

int useDevice(CheckSink& sink, CKBManager& keys) {
    ZORInputInit init;
    ZORInputInit copy(init);
    copy = init;
    copy.pSink = &sink;
    copy.pKBManager = &keys;
    CheckDevice device;
    ZORInputDevice other(device);
    other = device;
    const HWND window = device.GetWnd();
    const HINSTANCE instance = device.GetInstance();
    const int setUp = device.Init(&copy) + device.IsInit() + device.UseProtected() +
                      (window == nullptr) + (instance == nullptr);
    const int polled = useKeyboard(device) + useMouse(device) + device.Clear();
    return setUp + polled + device.Release() + (ZORInputDevice::GetDevice() == &device);
}

int useAllocation() {
    ZORInputDevice* device = new ZORInputDevice;
    ZORObject* object = new CheckObject;
    ZORInputInit* init = new (std::nothrow) ZORInputInit;
    alignas(ZORInputDevice) unsigned char buffer[sizeof(ZORInputDevice)];
    // Placement new builds the device in the local buffer, which is sized and aligned for it. The
    // destructor is then called by hand, because delete would try to free stack memory.
    ZORInputDevice* placed = new (buffer) ZORInputDevice;
    placed->~ZORInputDevice();
    const int made = (init ? init->dwVersion : 0) + object->Clear();
    delete init;
    delete object;
    delete device;
#if defined(__cpp_aligned_new)
    delete new AlignedDevice;
#endif
    return made;
}

int useKeyManager(CKBManager& keys) {
    keys.OnWindowMessage(nullptr, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    keys.Refresh();
    // Calls through this const reference compile only for const members, so KeyState is tried on
    // both a const and a non-const manager.
    const CKBManager& view = keys;
    const int fed = view.IsWindowMessageMode() ? 1 : 0;
    keys.EndWindowMessageMode();
    return keys.KeyState()[0] + view.KeyState()[1] + (keys.IsDown(0x10) ? 1 : 0) + fed;
}

int useRecorder(ZORInputSink& sink, CKBManager& keys) {
    ZORRecorder recorder(&sink);
    ZORInputDevice device;
    const bool opened = recorder.Open("check.session", &device, &keys);
    const bool recorded = recorder.Sink() && recorder.Record() && recorder.IsOpen();
    const unsigned long counts = recorder.Polls() + recorder.Events();
    return (opened && recorded && recorder.Close()) + static_cast<int>(counts) + recorder.Error();
}

} // namespace

// C linkage and an explicit __cdecl keep the name and calling convention the same whatever default
// the options set. The helpers above have internal linkage, so each has to be reached from here or
// the compiler may warn that it is unused.
extern "C" int __cdecl zorHeaderCheck() {
    CheckSink sink;
    CKBManager keys;
    const int result =
        useDevice(sink, keys) + useAllocation() + useKeyManager(keys) + useRecorder(sink, keys);
    printf("%s %d\n", ZORDLL_VERSION_STRING, result);
    return result + ZORDLL_VERSION;
}
