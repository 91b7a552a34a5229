/*
 * Polls the mouse into m_MouseState and controls how it is acquired, shared and measured. Position
 * and button queries read that snapshot, so GainMouseState or DealMouse has to run before them.
 */
#include <ZORDll/ZORInput.h>

#include "../core/ModuleState.h"
#include "Interfaces.h"

// The size is passed with each read, and DirectInput refuses one that differs from the data
// format's.
static_assert(sizeof(DIMOUSESTATE2) == 20, "X, Y, Z and eight button bytes");

long ZORInputDevice::GainMouseState() {
    if (!m_pMouse)
        return E_FAIL;
    return zordll::readStateOrZero(m_pMouse, sizeof m_MouseState, &m_MouseState);
}

// The keyboard's result is dropped, so the return value tells only whether the mouse was read.
int ZORInputDevice::GainInputState() {
    GainKeyBoardState();
    return static_cast<int>(GainMouseState());
}

long ZORInputDevice::MouseAcquire() {
    return m_pMouse ? m_pMouse->Acquire() : E_FAIL;
}

// Without a mouse there is nothing to undo, so this returns a success code where MouseAcquire
// returns a failure.
long ZORInputDevice::MouseUnAcquire() {
    return m_pMouse ? m_pMouse->Unacquire() : S_FALSE;
}

bool ZORInputDevice::SetMouseLevel(unsigned long flags) {
    return m_pMouse && SUCCEEDED(m_pMouse->SetCooperativeLevel(m_hWnd, static_cast<DWORD>(flags)));
}

// The axis mode can only change while the mouse is unacquired. The flag records the mode
// asked for, even when the change fails.
bool ZORInputDevice::SetMouseMode(bool bAbsolute) {
    if (!m_pMouse)
        return false;
    m_bMouseAbs = bAbsolute ? 1 : 0;
    DIPROPDWORD mode;
    mode.diph.dwSize = sizeof(DIPROPDWORD);
    mode.diph.dwHeaderSize = sizeof(DIPROPHEADER);
    mode.diph.dwObj = 0;
    mode.diph.dwHow = DIPH_DEVICE;
    mode.dwData = bAbsolute ? DIPROPAXISMODE_ABS : DIPROPAXISMODE_REL;
    m_pMouse->Unacquire();
    if (FAILED(m_pMouse->SetProperty(DIPROP_AXISMODE, &mode.diph)))
        return false;
    m_pMouse->Acquire();
    return true;
}

int ZORInputDevice::IsMouseAbs() const {
    return m_bMouseAbs;
}

// The returned pointer refers to storage shared by every device, which the next call overwrites.
// Pass out to keep a copy.
const ZORMousePos* ZORInputDevice::GetMousePos(ZORMousePos* out) const {
    ZORMousePos& pos = zordll::g_mousePos;
    pos.x = m_MouseState.lX;
    pos.y = m_MouseState.lY;
    pos.z = m_MouseState.lZ;
    if (out)
        *out = pos;
    return &pos;
}

int ZORInputDevice::IsMSDown(int button) const {
    if (button < 0 || button >= 8)
        return 0;
    return m_MouseState.rgbButtons[button] & 0x80;
}

// Points at the live member, which DealMouse updates on each call that has a sink.
const POINT* ZORInputDevice::GetCursorPos() const {
    return &m_ptCursor;
}

int ZORInputDevice::GetMousePrecision() const {
    return m_nMousePrecision;
}

void ZORInputDevice::SetMousePrecision(int precision) {
    m_nMousePrecision = precision;
}

// Only sets a flag: DealMouse still acquires the mouse for its read, then gives it up again.
void ZORInputDevice::stopmouseAcquire() {
    m_bStopMouseAcquire = 1;
}

void ZORInputDevice::resumemouseAcquire() {
    m_bStopMouseAcquire = 0;
}
