// The Win32 services and the DirectInput entry point of the simulated platform.
#include "SimRoot.h"

#include <algorithm>

using namespace zorsim;
using namespace zorsim::detail;

const GUID IID_IDirectInput8A = {
    0xBF798030, 0x483A, 0x4DA2, {0xAA, 0x99, 0x5D, 0x64, 0xED, 0x36, 0x97, 0x00}};
const GUID GUID_SysKeyboard = {
    0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID GUID_SysMouse = {
    0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// Properties are small integers in DirectInput; the simulation gives the one it knows a GUID.
const GUID DIPROP_AXISMODE = {2, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// 256 one-byte keys; X, Y, Z and eight buttons in 20 bytes. Both declare relative axes.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, 256, 256};
const DIDATAFORMAT c_dfDIMouse2 = {sizeof(DIDATAFORMAT), 16, DIDF_RELAXIS, 20, 11};

HRESULT DirectInput8Create(HINSTANCE instance, DWORD version, REFIID iid, LPVOID* out,
                           LPUNKNOWN outer) {
    return perform(Op::DirectInput8Create, Target::Root, version, 0, [&]() -> HRESULT {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!instance)
            return DIERR_INVALIDPARAM;
        // An older version than DirectInput 8 is an unsupported prerelease one to dinput8; a
        // newer one needs a newer DirectInput.
        if (version < DIRECTINPUT_VERSION)
            return DIERR_BETADIRECTINPUTVERSION;
        if (version > DIRECTINPUT_VERSION)
            return DIERR_OLDDIRECTINPUTVERSION;
        if (iid != IID_IDirectInput8A)
            return DIERR_NOINTERFACE;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        *out = static_cast<IDirectInput8A*>(adopt<SimRoot>());
        return DI_OK;
    });
}

BOOL GetCursorPos(POINT* point) {
    const HRESULT ok = perform(Op::GetCursorPos, Target::System, 0, 0, [&]() -> HRESULT {
        if (!point)
            return FALSE;
        *point = state().desktop.cursor;
        return TRUE;
    });
    return ok != 0;
}

BOOL GetKeyboardState(BYTE* keys) {
    const HRESULT ok = perform(Op::GetKeyboardState, Target::System, 0, 0, [&]() -> HRESULT {
        if (!keys)
            return FALSE;
        const auto& vk = state().desktop.virtualKeys;
        std::copy(vk.begin(), vk.end(), keys);
        return TRUE;
    });
    return ok != 0;
}

SHORT GetKeyState(int vk) {
    const BYTE key =
        vk >= 0 && vk < 256 ? state().desktop.virtualKeys[static_cast<std::size_t>(vk)] : 0;
    const SHORT toggle = key & 0x01;
    const SHORT value = (key & 0x80) ? static_cast<SHORT>(INT16_MIN | toggle) : toggle;
    log(Op::GetKeyState, Target::System, static_cast<std::uintptr_t>(vk), 0, value);
    return value;
}

HWND SetCapture(HWND window) {
    const HWND previous = state().desktop.capture;
    log(Op::SetCapture, Target::System, reinterpret_cast<std::uintptr_t>(window), 0, S_OK);
    if (state().desktop.isWindow(window))
        moveCapture(window);
    return previous;
}

BOOL ReleaseCapture() {
    log(Op::ReleaseCapture, Target::System, 0, 0, TRUE);
    moveCapture(nullptr);
    return TRUE;
}

HWND GetCapture() {
    const HWND window = state().desktop.capture;
    log(Op::GetCapture, Target::System, 0, 0, S_OK);
    return window;
}

UINT GetDoubleClickTime() {
    const UINT time = state().desktop.doubleClickTime;
    log(Op::GetDoubleClickTime, Target::System, 0, 0, ZorHResult(time));
    return time;
}

DWORD GetTickCount() {
    Desktop& desktop = state().desktop;
    if (desktop.tickStepReads > 0) {
        --desktop.tickStepReads;
        desktop.ticks += desktop.tickStep;
    }
    const DWORD ticks = desktop.ticks;
    log(Op::GetTickCount, Target::System, 0, 0, ZorHResult(ticks));
    return ticks;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    const HRESULT ok = perform(Op::ClientToScreen, Target::System,
                               reinterpret_cast<std::uintptr_t>(window), 0, [&]() -> HRESULT {
                                   if (!point || !state().desktop.isWindow(window))
                                       return FALSE;
                                   point->x += window->clientOrigin.x;
                                   point->y += window->clientOrigin.y;
                                   return TRUE;
                               });
    return ok != 0;
}

LONG GetMessageTime() {
    const Desktop& desktop = state().desktop;
    const DWORD time = desktop.inMessage ? desktop.messageTime : desktop.ticks;
    log(Op::GetMessageTime, Target::System, 0, 0, ZorHResult(time));
    return ZorHResult(time);
}

// x in the low word, y in the high word, each truncated to 16 bits as Windows packs them.
DWORD GetMessagePos() {
    const Desktop& desktop = state().desktop;
    const POINT pos = desktop.inMessage ? desktop.messagePos : desktop.cursor;
    const DWORD packed =
        (static_cast<DWORD>(pos.y) & 0xFFFFu) << 16 | (static_cast<DWORD>(pos.x) & 0xFFFFu);
    log(Op::GetMessagePos, Target::System, 0, 0, ZorHResult(packed));
    return packed;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    const HWND window = track ? track->hwndTrack : nullptr;
    const HRESULT ok =
        perform(Op::TrackMouseEvent, Target::System, reinterpret_cast<std::uintptr_t>(window),
                track ? track->dwFlags : 0, [&]() -> HRESULT {
                    return track && track->cbSize == sizeof(TRACKMOUSEEVENT) &&
                           state().desktop.isWindow(window);
                });
    return ok != 0;
}

HWND GetFocus() {
    const HWND window = state().desktop.focus;
    log(Op::GetFocus, Target::System, 0, 0, S_OK);
    return window;
}
