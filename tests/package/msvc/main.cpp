// A minimal MSVC-ABI host of the installed package: the configuration's DLL, the records'
// defaults, the current device, Init's answer to a record without an instance handle, which
// fails before DirectInput is asked for anything, and the keyboard manager's message-fed mode,
// which a message without a window does not start.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <stdio.h>

namespace {

int check() {
    // The configuration's own DLL: ZORDlld.dll in a Debug build.
    if (!GetModuleHandleA(ZORDLL_PACKAGE_MODULE))
        return 5;
    ZORInputInit init;
    if (init.dwVersion != 100 || init.dwCoopLevel != 6 || init.hInstance || init.pSink)
        return 1;
    ZORInputDevice device;
    if (ZORInputDevice::GetDevice() != &device)
        return 2;
    CKBManager keys;
    init.pKBManager = &keys;
    if (device.Init(&init) != -1 || device.IsInit() != 0)
        return 3;
    keys.OnWindowMessage(nullptr, WM_LBUTTONDOWN, 0, 0);
    keys.EndWindowMessageMode();
    if (keys.IsWindowMessageMode())
        return 5;
    ZORMousePos pos = {1, 2, 3};
    ZORMousePos copy = {0, 0, 0};
    copy = pos;
    return copy.x == 1 && copy.y == 2 && copy.z == 3 ? 0 : 4;
}

} // namespace

extern "C" void __cdecl consumerStart() {
    const int failure = check();
    printf("consumer: %s (%d)\n", failure ? "FAILED" : "ok", failure);
    fflush(stdout);
    ExitProcess(static_cast<UINT>(failure));
}
