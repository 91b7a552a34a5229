// The hosts of the recorder and replay tests: a device with both the keyboard and the mouse,
// a sink and a keyboard manager, and a move threshold of 2 pixels.
#pragma once

#include "SimFixture.h"

inline ZORInputInit hostInit(HWND window, ZORInputSink* sink, CKBManager* keys) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = zorsim::instance();
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = sink;
    init.pKBManager = keys;
    init.nMousePrecision = 2;
    return init;
}

// A host replaying a session: initialise it after the session is open.
struct ReplayHost {
    RecordingSink sink;
    CKBManager keys;
    ZORInputDevice device;

    bool init(HWND window) {
        ZORInputInit init = hostInit(window, &sink, &keys);
        return device.Init(&init) == 0;
    }
};
