/*
 * Runs the module's frame on two hosts fed by the same window, and the raw frame on two sets of
 * devices borrowed from the caller, which closing leaves open.
 */
#include "FramedFrames.h"

#include "BenchWindow.h"

#include <initializer_list>

namespace bench {

const char* const kFramedFrameNames[kFrames] = {"raw", "null", "fed", "frame"};

// The window tells both managers where the pointer is, as a move over it would.
bool openFramed(FramedBench& f, HINSTANCE instance, HWND window, RawDevices& raw,
                RawDevices& null) {
    f.raw = &raw;
    f.null = &null;
    if (!openModule(f.fed, &f.fed.sink, instance, window) ||
        !openModule(f.frame, &f.frame.sink, instance, window) ||
        !f.frame.keys.SetFrameFromMessages(true))
        return false;
    // Comes before the move sent below, which would otherwise reach neither manager.
    forwardMessages(&f.fed.keys, &f.frame.keys);
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(window, &at);
    // The masks keep a negative coordinate from spilling into the other half: client x -3, y 5
    // packs to 0x0005FFFD.
    SendMessageA(window, WM_MOUSEMOVE, 0,
                 static_cast<LPARAM>((static_cast<unsigned>(at.y) & 0xFFFF) << 16 |
                                     (static_cast<unsigned>(at.x) & 0xFFFF)));
    return f.fed.keys.IsWindowMessageMode() && f.frame.keys.IsWindowMessageMode();
}

void closeFramed(FramedBench& f) {
    // Forwarding stops first, so that no message reaches a manager whose mode has ended or whose
    // device is released.
    forwardMessages(nullptr, nullptr);
    for (ModuleHost* host : {&f.fed, &f.frame}) {
        host->keys.EndWindowMessageMode();
        host->device.Release();
    }
}

void runFramedFrame(FramedBench& f, int frame) {
    switch (frame) {
    case kFramedRaw:
        rawFrame(*f.raw);
        break;
    case kFramedNull:
        rawFrame(*f.null);
        break;
    case kFramedFed:
        moduleFrame(f.fed);
        break;
    default:
        moduleFrame(f.frame);
    }
}

} // namespace bench
