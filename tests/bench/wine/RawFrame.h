// The platform calls a frame of the module makes, made directly through dinput8 and user32:
// the keyboard read, the mouse acquisition and read, the cursor and the keyboard state.
#pragma once

#include <ZORDll/ZORPlatform.h>

namespace bench {

struct RawDevices {
    IDirectInput8A* root;
    IDirectInputDevice8A* keyboard;
    IDirectInputDevice8A* mouse;
    BYTE keys[256];
    DIMOUSESTATE2 mouseState;
    POINT cursor;
    BYTE virtualKeys[256];
    unsigned long failedReads;
};

// Opens a root object of its own with the system keyboard and mouse, as the module opens
// them: their data formats, non-exclusive foreground for the window, acquired.
bool openRawDevices(RawDevices& raw, HINSTANCE instance, HWND window);
void closeRawDevices(RawDevices& raw);

// The calls of a raw frame one at a time, for timing them apart: call `index` of kRawCalls.
constexpr int kRawCalls = 5;
extern const char* const kRawCallNames[kRawCalls];
void rawCall(RawDevices& raw, int index);

// One frame's calls. A failed keyboard read is counted and acquired again, as the module does.
void rawFrame(RawDevices& raw);

} // namespace bench
