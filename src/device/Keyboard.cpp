#include <ZORDll/ZORInput.h>

#include "../platform/talutil/KeyEvents.h"
#include "Interfaces.h"

#include <cstring>

// With a keyboard manager's sticky keys, a read also shows the keys tapped since the previous
// one.
int ZORInputDevice::GainKeyBoardState() {
    if (!m_pKeyboard)
        return -1;
    const HRESULT hr = zordll::readStateOrZero(m_pKeyboard, sizeof m_KeyState, m_KeyState);
    if (SUCCEEDED(hr)) {
        if (m_pKBManager)
            CKBAddTappedKeys(m_pKBManager, m_KeyState);
        return 0;
    }
    // Lost or unacquired input is recovered by acquiring again; the state is read at the
    // next poll, so every key reads as up until then.
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED)
        m_pKeyboard->Acquire();
    return SUCCEEDED(m_pKeyboard->Acquire()) ? 0 : -1;
}

// Returns 128 for a held key, not 1.
int ZORInputDevice::IsDown(unsigned char key) const {
    return m_KeyState[key] & 0x80;
}

// The count is tested first: a null array gives 1 with count 0, but 0 with count 2.
int ZORInputDevice::IsKeyDown(unsigned char* keys, int count) const {
    if (count <= 0)
        return 1;
    if (!keys)
        return 0;
    for (int i = 0; i < count; ++i)
        if (!IsDown(keys[i]))
            return 0;
    return 1;
}

const char* ZORInputDevice::GetKeyStatePtr() const {
    return reinterpret_cast<const char*>(m_KeyState);
}

int ZORInputDevice::Clear() {
    std::memset(m_KeyState, 0, sizeof m_KeyState);
    return 0;
}

void ZORInputDevice::KeyAcquire() {
    if (m_pKeyboard)
        m_pKeyboard->Acquire();
}

void ZORInputDevice::KeyUnAcquire() {
    if (m_pKeyboard)
        m_pKeyboard->Unacquire();
}

bool ZORInputDevice::SetKeyboardLevel(unsigned long flags) {
    return m_pKeyboard &&
           SUCCEEDED(m_pKeyboard->SetCooperativeLevel(m_hWnd, static_cast<DWORD>(flags)));
}
