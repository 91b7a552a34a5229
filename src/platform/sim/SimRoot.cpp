/*
 * The interface methods pass through shared wrappers that log each call. CreateDevice also runs
 * under perform, so a fault rule can replace its result before doCreateDevice checks anything.
 * Otherwise a new device is adopted into the global state, which owns it.
 */
#include "SimRoot.h"

#include "SimDevice.h"

namespace zorsim::detail {

DWORD SimRoot::AddRef() {
    return loggedAddRef();
}

DWORD SimRoot::Release() {
    return loggedRelease();
}

HRESULT SimRoot::CreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) {
    const Target kind = device == GUID_SysKeyboard ? Target::Keyboard
                        : device == GUID_SysMouse  ? Target::Mouse
                                                   : Target::Any;
    return perform(Op::CreateDevice, kind, 0, 0,
                   [&] { return doCreateDevice(device, out, outer); });
}

HRESULT SimRoot::doCreateDevice(REFGUID device, LPDIRECTINPUTDEVICE8A* out, LPUNKNOWN outer) {
    if (!checkAlive())
        return E_FAIL;
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Checks from here on fail with *out already null.
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if (device != GUID_SysKeyboard && device != GUID_SysMouse)
        return DIERR_DEVICENOTREG;
    *out = adopt<SimDevice>(device == GUID_SysKeyboard ? Target::Keyboard : Target::Mouse, *this);
    return DI_OK;
}

} // namespace zorsim::detail
