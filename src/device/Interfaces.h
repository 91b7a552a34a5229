// The DirectInput interfaces a device holds: reference handling and the level they open at.
#pragma once

#include <ZORDll/ZORPlatform.h>

#include <cstring>

namespace zordll {

// Gives up one reference, if any is held, and forgets the pointer.
template <class Interface> void releaseInterface(Interface*& slot) {
    if (slot) {
        slot->Release();
        slot = nullptr;
    }
}

// Takes one more reference on an interface the device is about to share.
template <class Interface> void addRef(Interface* iface) {
    if (iface)
        iface->AddRef();
}

// Reads a device's state into `buffer`. A successful read fills all `size` bytes, so the
// buffer is cleared only when the read fails: every key and button then reads as up and
// every axis as 0.
template <class Device> HRESULT readStateOrZero(Device* device, DWORD size, void* buffer) {
    const HRESULT hr = device->GetDeviceState(size, buffer);
    if (FAILED(hr))
        std::memset(buffer, 0, size);
    return hr;
}

// The cooperative level both devices are opened at: non-exclusive, foreground.
constexpr DWORD kDefaultCoopLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

} // namespace zordll
