/*
 * Simulates a DirectInput keyboard or mouse on top of the shared desktop state. Each COM-style
 * call passes through perform, which receives the operation, its arguments and a lambda that does
 * the work. A device needs a data format before Acquire and must be acquired before it can be
 * read, while format, level and axis mode change only when it is not acquired. A foreground change
 * reaches the devices through loseForeground and can take their acquisition away.
 */
#include "SimDevice.h"

#include "SimRoot.h"

#include <algorithm>
#include <cstring>

namespace zorsim::detail {

namespace {

constexpr DWORD kLevelFlags =
    DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND | DISCL_NOWINKEY;

// Exactly one bit of the pair must be set.
bool oneOf(DWORD flags, DWORD a, DWORD b) {
    return ((flags & a) != 0) != ((flags & b) != 0);
}

std::uintptr_t handleValue(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

} // namespace

// The hold on the root is paired with the release in onLastRelease. Listing the device in the
// shared state lets loseForeground reach it.
SimDevice::SimDevice(Target kind, SimRoot& root) : Counted(kind), m_root(&root) {
    m_root->Counted::addRef();
    state().devices.push_back(this);
}

DWORD SimDevice::AddRef() {
    return loggedAddRef();
}

DWORD SimDevice::Release() {
    return loggedRelease();
}

// Like COM, a device gives up its acquisition and its hold on the root when it goes.
void SimDevice::onLastRelease() {
    m_acquired = false;
    auto& devices = state().devices;
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
    m_root->Counted::release();
}

HRESULT SimDevice::SetDataFormat(LPCDIDATAFORMAT format) {
    // Read before the null check in doSetDataFormat runs, so a null format has to be handled here
    // too and is passed on as size 0.
    const std::uintptr_t size = format ? format->dwDataSize : 0;
    return perform(Op::SetDataFormat, target(), size, 0, [&] { return doSetDataFormat(format); });
}

HRESULT SimDevice::doSetDataFormat(LPCDIDATAFORMAT format) {
    if (!checkAlive())
        return E_FAIL;
    if (!format)
        return E_POINTER;
    if (m_acquired)
        return DIERR_ACQUIRED;
    // Formats are compared by address, so a copy with equal contents is refused.
    const LPCDIDATAFORMAT expected = target() == Target::Keyboard ? &c_dfDIKeyboard : &c_dfDIMouse2;
    if (format != expected)
        return DIERR_INVALIDPARAM;
    m_format = format;
    // A new format also resets the axis mode, replacing one set earlier through SetProperty.
    m_absolute = (format->dwFlags & DIDF_ABSAXIS) != 0;
    return DI_OK;
}

HRESULT SimDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    return perform(Op::SetCooperativeLevel, target(), handleValue(window), flags,
                   [&] { return doSetCooperativeLevel(window, flags); });
}

HRESULT SimDevice::doSetCooperativeLevel(HWND window, DWORD flags) {
    if (!checkAlive())
        return E_FAIL;
    if ((flags & ~kLevelFlags) != 0 || !oneOf(flags, DISCL_EXCLUSIVE, DISCL_NONEXCLUSIVE) ||
        !oneOf(flags, DISCL_FOREGROUND, DISCL_BACKGROUND))
        return DIERR_INVALIDPARAM;
    // A null window is accepted only with exactly these two flags. Adding DISCL_NOWINKEY to them
    // makes the call fail with E_HANDLE.
    const bool desktopWide = !window && flags == (DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    if (!desktopWide && !state().desktop.isWindow(window))
        return E_HANDLE;
    // Windows refuses exclusive background access to the system keyboard and mouse.
    if ((flags & DISCL_EXCLUSIVE) && (flags & DISCL_BACKGROUND))
        return DIERR_UNSUPPORTED;
    if (m_acquired)
        return DIERR_ACQUIRED;
    m_window = window;
    m_coopLevel = flags;
    return DI_OK;
}

bool SimDevice::inForeground() const {
    return !(m_coopLevel & DISCL_FOREGROUND) || state().desktop.foreground == m_window;
}

HRESULT SimDevice::Acquire() {
    return perform(Op::Acquire, target(), 0, 0, [&] { return doAcquire(); });
}

HRESULT SimDevice::doAcquire() {
    if (!checkAlive())
        return E_FAIL;
    if (m_acquired)
        return DI_NOEFFECT;
    if (!m_format)
        return DIERR_INVALIDPARAM;
    if (!inForeground())
        return DIERR_OTHERAPPHASPRIO;
    m_acquired = true;
    // Acquiring again before the next read cancels the pending loss report, so that read succeeds
    // instead of returning DIERR_INPUTLOST.
    m_lost = false;
    // Motion made while the device was not acquired is skipped. If the counter stands at 500 here
    // and at 512 on the next read, a relative axis reports 12.
    m_readFrom = state().desktop.motion;
    return DI_OK;
}

HRESULT SimDevice::Unacquire() {
    return perform(Op::Unacquire, target(), 0, 0, [&] {
        if (!checkAlive())
            return E_FAIL;
        if (!m_acquired)
            return DI_NOEFFECT;
        m_acquired = false;
        return DI_OK;
    });
}

// Background-level devices keep their acquisition. The loss is only noted here, and the next read
// reports it.
void SimDevice::onForegroundChange(HWND window) {
    if (m_acquired && (m_coopLevel & DISCL_FOREGROUND) && window != m_window) {
        m_acquired = false;
        m_lost = true;
    }
}

HRESULT SimDevice::GetDeviceState(DWORD size, LPVOID data) {
    return perform(Op::GetDeviceState, target(), size, 0,
                   [&] { return doGetDeviceState(size, data); });
}

HRESULT SimDevice::doGetDeviceState(DWORD size, LPVOID data) {
    if (!checkAlive())
        return E_FAIL;
    // This test comes first because a loss also clears m_acquired. The first read after it returns
    // DIERR_INPUTLOST, and later ones DIERR_NOTACQUIRED until the device is acquired again.
    if (m_lost) {
        m_lost = false;
        return DIERR_INPUTLOST;
    }
    if (!m_acquired)
        return DIERR_NOTACQUIRED;
    // m_format cannot be null here, since Acquire requires a format and none can be set while
    // acquired. The size must match exactly, 20 bytes for the mouse.
    if (!data || size != m_format->dwDataSize)
        return DIERR_INVALIDPARAM;
    if (target() == Target::Keyboard) {
        std::memcpy(data, state().desktop.scanKeys.data(), state().desktop.scanKeys.size());
    } else {
        DIMOUSESTATE2 mouse;
        readMouse(mouse);
        std::memcpy(data, &mouse, sizeof mouse);
    }
    return DI_OK;
}

// Relative axes report the motion since the last read and restart from here; absolute axes
// report the accumulated position.
void SimDevice::readMouse(DIMOUSESTATE2& out) {
    const Desktop& d = state().desktop;
    LONG* axes[3] = {&out.lX, &out.lY, &out.lZ};
    for (std::size_t i = 0; i < 3; ++i) {
        // Unsigned subtraction keeps the difference right when the counter wraps: from 2147483647
        // to -2147483648 gives 1.
        const std::uint32_t moved =
            static_cast<std::uint32_t>(d.motion[i]) - static_cast<std::uint32_t>(m_readFrom[i]);
        *axes[i] = m_absolute ? d.motion[i] : ZorHResult(moved);
    }
    m_readFrom = d.motion;
    std::memcpy(out.rgbButtons, d.buttons.data(), sizeof out.rgbButtons);
}

HRESULT SimDevice::SetProperty(REFGUID property, LPCDIPROPHEADER header) {
    const bool axisMode = property == DIPROP_AXISMODE;
    const auto* dword = reinterpret_cast<const DIPROPDWORD*>(header);
    // The value behind the header is read only if dwSize says a full DIPROPDWORD is there;
    // otherwise 0 is passed on.
    const std::uintptr_t data = header && header->dwSize == sizeof(DIPROPDWORD) ? dword->dwData : 0;
    return perform(Op::SetProperty, target(), axisMode ? 1 : 0, data,
                   [&] { return doSetProperty(property, header); });
}

HRESULT SimDevice::doSetProperty(REFGUID property, LPCDIPROPHEADER header) {
    if (!checkAlive())
        return E_FAIL;
    if (!header)
        return E_POINTER;
    if (header->dwHeaderSize != sizeof(DIPROPHEADER))
        return DIERR_INVALIDPARAM;
    if (property != DIPROP_AXISMODE || target() != Target::Mouse)
        return DIERR_UNSUPPORTED;
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE || header->dwObj != 0)
        return DIERR_INVALIDPARAM;
    // The cast relies on the dwSize check just above.
    const DWORD mode = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    if (mode != DIPROPAXISMODE_ABS && mode != DIPROPAXISMODE_REL)
        return DIERR_INVALIDPARAM;
    if (m_acquired)
        return DIERR_ACQUIRED;
    m_absolute = mode == DIPROPAXISMODE_ABS;
    return DI_OK;
}

// Does not change the desktop's foreground window itself; it only tells each listed device which
// window is taking over.
void loseForeground(HWND newForeground) {
    for (SimDevice* device : state().devices)
        device->onForegroundChange(newForeground);
}

} // namespace zorsim::detail
