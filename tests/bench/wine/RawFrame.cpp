/*
 * Opens a keyboard and a mouse of its own and makes a frame's five platform calls on them,
 * together in rawFrame or one by one in rawCall. openRawDevices comes first, and closeRawDevices
 * may follow even when it failed part way. The data read lands in RawDevices and is not examined
 * here; only a failed keyboard read changes what a frame does.
 */
#include "RawFrame.h"

#include <string.h>

namespace bench {

namespace {

constexpr DWORD kLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

bool openDevice(IDirectInput8A* root, REFGUID guid, LPCDIDATAFORMAT format, HWND window,
                IDirectInputDevice8A*& device) {
    if (FAILED(root->CreateDevice(guid, &device, nullptr)) || !device)
        return false;
    if (FAILED(device->SetDataFormat(format)) ||
        FAILED(device->SetCooperativeLevel(window, kLevel)))
        return false;
    // The result is ignored: rawFrame acquires the keyboard again after a failed read, and the
    // mouse in every frame.
    device->Acquire();
    return true;
}

template <class Interface> void release(Interface*& iface) {
    if (iface)
        iface->Release();
    iface = nullptr;
}

} // namespace

bool openRawDevices(RawDevices& raw, HINSTANCE instance, HWND window) {
    // Null pointers let closeRawDevices skip what was never opened.
    memset(&raw, 0, sizeof raw);
    void* root = nullptr;
    if (FAILED(
            DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8A, &root, nullptr)))
        return false;
    raw.root = static_cast<IDirectInput8A*>(root);
    return openDevice(raw.root, GUID_SysKeyboard, &c_dfDIKeyboard, window, raw.keyboard) &&
           openDevice(raw.root, GUID_SysMouse, &c_dfDIMouse2, window, raw.mouse);
}

void closeRawDevices(RawDevices& raw) {
    release(raw.keyboard);
    release(raw.mouse);
    release(raw.root);
}

// In the order of rawCall's cases, which share the index.
const char* const kRawCallNames[kRawCalls] = {"keyboard GetDeviceState", "mouse Acquire",
                                              "mouse GetDeviceState", "GetCursorPos",
                                              "GetKeyboardState"};

void rawCall(RawDevices& raw, int index) {
    switch (index) {
    case 0:
        raw.keyboard->GetDeviceState(sizeof raw.keys, raw.keys);
        break;
    case 1:
        raw.mouse->Acquire();
        break;
    case 2:
        raw.mouse->GetDeviceState(sizeof raw.mouseState, &raw.mouseState);
        break;
    case 3:
        GetCursorPos(&raw.cursor);
        break;
    default:
        GetKeyboardState(raw.virtualKeys);
    }
}

void rawFrame(RawDevices& raw) {
    if (FAILED(raw.keyboard->GetDeviceState(sizeof raw.keys, raw.keys))) {
        // The read is not repeated in this frame; keys gets fresh data from the next read that
        // succeeds.
        ++raw.failedReads;
        raw.keyboard->Acquire();
    }
    raw.mouse->Acquire();
    raw.mouse->GetDeviceState(sizeof raw.mouseState, &raw.mouseState);
    GetCursorPos(&raw.cursor);
    GetKeyboardState(raw.virtualKeys);
}

} // namespace bench
