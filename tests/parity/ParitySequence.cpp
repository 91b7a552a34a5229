// One scripted sequence of DirectInput calls, printed as "step result" lines. The same
// source runs on the simulation and on a real DirectInput; a test compares the two outputs.
#include "ParityDesktop.h"

#include <cstdint>
#include <cstdio>

namespace {

// The cast through 32 bits keeps failure codes at eight digits: where long has 64 bits, a negative
// result would otherwise be sign-extended, 0x80070057 printing as 0xFFFFFFFF80070057.
void report(const char* step, HRESULT result) {
    std::printf("%s 0x%08lX\n", step,
                static_cast<unsigned long>(static_cast<std::uint32_t>(result)));
    // Flushed at each step, so the lines up to a crash or hang are not lost.
    std::fflush(stdout);
}

// Builds the property for the device as a whole: with DIPH_DEVICE, DirectInput requires dwObj to
// be 0.
DIPROPDWORD axisMode(DWORD mode) {
    DIPROPDWORD prop;
    prop.diph.dwSize = sizeof(DIPROPDWORD);
    prop.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    prop.diph.dwObj = 0;
    prop.diph.dwHow = DIPH_DEVICE;
    prop.dwData = mode;
    return prop;
}

void createChecks(HINSTANCE instance) {
    void* out = nullptr;
    report("create-null-instance",
           DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8A, &out, nullptr));
    report("create-version-0700",
           DirectInput8Create(instance, 0x0700, IID_IDirectInput8A, &out, nullptr));
}

// Uses no real window. The last call names neither an exclusive nor a foreground mode, while
// DirectInput wants one flag of each pair.
void levelChecks(IDirectInputDevice8A* keyboard) {
    const DWORD fg = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    report("level-null-window-foreground", keyboard->SetCooperativeLevel(nullptr, fg));
    report("level-null-window-background",
           keyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND));
    report("level-no-flags", keyboard->SetCooperativeLevel(nullptr, 0));
}

// Has to run before main sets the keyboard's data format, since the missing format is what both
// steps are about.
void unformattedChecks(IDirectInputDevice8A* keyboard) {
    BYTE keys[256];
    report("acquire-before-format", keyboard->Acquire());
    report("read-before-format", keyboard->GetDeviceState(sizeof keys, keys));
}

// Expects both devices formatted, with their levels set, and not yet acquired. The order is part
// of the test: the first steps need an unacquired keyboard and the last three need devices that
// are held. It leaves the keyboard acquired, which foregroundChecks relies on.
void acquiredChecks(HWND window, IDirectInputDevice8A* keyboard, IDirectInputDevice8A* mouse) {
    BYTE keys[256];
    DIMOUSESTATE2 state;
    const DWORD fg = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    report("unacquire-unacquired", keyboard->Unacquire());
    report("read-unacquired", keyboard->GetDeviceState(sizeof keys, keys));
    report("acquire-first", keyboard->Acquire());
    // A repeated Acquire has a step of its own because DirectInput answers it with S_FALSE, which
    // still counts as success but prints a different value.
    report("acquire-second", keyboard->Acquire());
    report("mouse-acquire", mouse->Acquire());
    // One byte less than the 256 of the keyboard format, to record the answer to a wrong size.
    report("read-keyboard-size-255", keyboard->GetDeviceState(255, keys));
    // DIMOUSESTATE2 takes 20 bytes, three 4-byte axes and eight buttons, so 19 is one short.
    report("read-mouse-size-19", mouse->GetDeviceState(19, &state));
    report("read-keyboard", keyboard->GetDeviceState(sizeof keys, keys));
    report("read-mouse", mouse->GetDeviceState(sizeof state, &state));
    report("level-while-acquired", keyboard->SetCooperativeLevel(window, fg));
    report("format-while-acquired", keyboard->SetDataFormat(&c_dfDIKeyboard));
    const DIPROPDWORD abs = axisMode(DIPROPAXISMODE_ABS);
    report("axis-mode-while-acquired", mouse->SetProperty(DIPROP_AXISMODE, &abs.diph));
}

// Starts with the keyboard acquired at foreground level, so losing the foreground takes it away
// from the program.
void foregroundChecks(ParityDesktop& desktop, IDirectInputDevice8A* keyboard) {
    BYTE keys[256];
    desktop.giveForegroundAway();
    report("read-after-focus-loss", keyboard->GetDeviceState(sizeof keys, keys));
    // Read twice because DirectInput can report the loss once and then answer later reads as for
    // any unacquired device.
    report("read-after-focus-loss-again", keyboard->GetDeviceState(sizeof keys, keys));
    report("acquire-in-background", keyboard->Acquire());
    desktop.takeForegroundBack();
    // Read before acquiring again, to record that having the foreground back does not by itself
    // restore the device.
    report("read-after-focus-back", keyboard->GetDeviceState(sizeof keys, keys));
    report("acquire-after-focus-back", keyboard->Acquire());
    report("read-after-reacquire", keyboard->GetDeviceState(sizeof keys, keys));
}

} // namespace

int main() {
    // Declared first, so its windows outlive the interfaces, which are released before main
    // returns.
    ParityDesktop desktop;
    createChecks(desktop.instance());
    void* out = nullptr;
    HRESULT hr = DirectInput8Create(desktop.instance(), DIRECTINPUT_VERSION, IID_IDirectInput8A,
                                    &out, nullptr);
    report("create", hr);
    IDirectInput8A* root = static_cast<IDirectInput8A*>(out);
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    // Tested only after the report, so a failed creation still leaves its line in the output.
    if (FAILED(hr))
        return 1;
    // If the keyboard fails, the mouse is not tried and keyboard is still null; if the mouse
    // fails, the keyboard exists and must be released before root.
    if (FAILED(root->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr)) ||
        FAILED(root->CreateDevice(GUID_SysMouse, &mouse, nullptr))) {
        if (keyboard)
            keyboard->Release();
        root->Release();
        return 1;
    }
    // These two come before the formats and levels are set, because they record what an
    // unconfigured keyboard answers.
    levelChecks(keyboard);
    unformattedChecks(keyboard);
    const DWORD fg = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;
    report("format-keyboard", keyboard->SetDataFormat(&c_dfDIKeyboard));
    report("format-mouse", mouse->SetDataFormat(&c_dfDIMouse2));
    report("level-keyboard", keyboard->SetCooperativeLevel(desktop.window(), fg));
    report("level-mouse", mouse->SetCooperativeLevel(desktop.window(), fg));
    acquiredChecks(desktop.window(), keyboard, mouse);
    foregroundChecks(desktop, keyboard);
    keyboard->Unacquire();
    mouse->Unacquire();
    keyboard->Release();
    mouse->Release();
    root->Release();
    return 0;
}
