// The DirectInput interfaces a device holds: reference handling and the level they open at.
#pragma once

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

// The cooperative level both devices are opened at: non-exclusive, foreground.
constexpr DWORD kDefaultCoopLevel = DISCL_NONEXCLUSIVE | DISCL_FOREGROUND;

} // namespace zordll
