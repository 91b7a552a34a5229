/// \file
/// \brief Win32-shaped types and services of the simulated platform.
///
/// Declares, in the shape the module and its hosts use them on Windows, the handful of
/// types and user/kernel services the module needs, and what a host's window procedure needs
/// to be compiled into its tests on the simulation: `LRESULT`, `CALLBACK` and `WNDPROC`, the
/// mouse, focus and destruction messages with the `MK_` flags, and the macros that take a
/// message's parameters apart and put them together (`LOWORD`, `MAKELPARAM`, and
/// `GET_X_LPARAM` and the other `GET_` macros of `<windowsx.h>`, which the simulation has
/// here). The services are implemented by the ZORSim library and answer from the simulated
/// desktop (see ZORSim.h); a window procedure is called by zorsim::sendMessage. The Windows
/// names mean what Windows' documentation says of them; the reference lists this header's
/// own.
#pragma once

#include <cstdint>

/// \brief Marks the simulation's exported functions and data: default visibility.
#define ZORSIM_API __attribute__((visibility("default")))
/// \cond WINDOWS_SHAPED
#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef std::int16_t SHORT;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef unsigned int UINT;
typedef void* LPVOID;
typedef LONG HRESULT;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef LONG_PTR LRESULT;

#define TRUE 1
#define FALSE 0

struct HWND__;
struct HINSTANCE__;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
    LONG x;
    LONG y;
};

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef const GUID& REFGUID;
typedef const GUID& REFIID;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}

/// \endcond

/// \brief Turns the 32-bit pattern of a result code into its signed value without overflow.
/// \param bits the code as Windows' documentation writes it, such as 0x80004005.
/// \return the HRESULT.
constexpr HRESULT ZorHResult(std::uint32_t bits) {
    return bits >= 0x80000000u ? -static_cast<HRESULT>(~bits) - 1 : static_cast<HRESULT>(bits);
}

/// \cond WINDOWS_SHAPED

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_FAIL ZorHResult(0x80004005u)
#define E_POINTER ZorHResult(0x80004003u)
#define E_NOINTERFACE ZorHResult(0x80004002u)
#define E_HANDLE ZorHResult(0x80070006u)
#define CLASS_E_NOAGGREGATION ZorHResult(0x80040110u)
#define SUCCEEDED(hr) ((HRESULT)(hr) >= 0)
#define FAILED(hr) ((HRESULT)(hr) < 0)

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_XBUTTON1 0x05
#define VK_XBUTTON2 0x06
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12

// Window messages a host forwards to the keyboard manager, with those a window procedure
// commonly handles beside them, and the X button flags that WM_XBUTTON* messages carry in the
// high word of wParam.
#define WM_DESTROY 0x0002
#define WM_KILLFOCUS 0x0008
#define WM_ACTIVATEAPP 0x001C
#define WM_NCDESTROY 0x0082
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_XBUTTONDOWN 0x020B
#define WM_XBUTTONUP 0x020C
#define WM_XBUTTONDBLCLK 0x020D
#define WM_MOUSEHWHEEL 0x020E
#define WM_CAPTURECHANGED 0x0215
#define XBUTTON1 0x0001
#define XBUTTON2 0x0002
#define WHEEL_DELTA 120

// The buttons and keys down, as the mouse messages carry them in the low word of wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MK_XBUTTON1 0x0020
#define MK_XBUTTON2 0x0040

// A message's parameters, taken apart and put together as <windows.h> and <windowsx.h> do.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xFFFF))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xFFFF))
#define MAKELONG(a, b) ((LONG)(((DWORD)LOWORD(a)) | (((DWORD)LOWORD(b)) << 16)))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_XBUTTON_WPARAM(wParam) (HIWORD(wParam))

ZORSIM_API BOOL GetCursorPos(POINT* point);
ZORSIM_API UINT GetDoubleClickTime();
ZORSIM_API DWORD GetTickCount();
ZORSIM_API BOOL GetKeyboardState(BYTE* keys);
// The calling thread's state of one key: negative while it is down, bit 0 its toggle.
ZORSIM_API SHORT GetKeyState(int vk);
// Mouse capture: SetCapture returns the window that had it, ReleaseCapture gives it up.
ZORSIM_API HWND SetCapture(HWND window);
ZORSIM_API BOOL ReleaseCapture();
ZORSIM_API HWND GetCapture();
// The window's client coordinates into screen coordinates (see zorsim::setClientOrigin).
ZORSIM_API BOOL ClientToScreen(HWND window, POINT* point);
// The time and the screen position (x in the low, y in the high signed word) of the message
// the thread is handling (see zorsim::sendMessage).
ZORSIM_API LONG GetMessageTime();
ZORSIM_API DWORD GetMessagePos();

// The keyboard's messages and keys, and the services the keyboard manager reads them with.
typedef std::uint16_t WCHAR;
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
#define WM_UNICHAR 0x0109
#define UNICODE_NOCHAR 0xFFFF
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_NUMLOCK 0x90
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_PACKET 0xE7
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define MAPVK_VK_TO_VSC 0
#define CP_ACP 0
// A message of the thread's queue (see zorsim::postMessage).
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
// The first message posted to the thread's queue for the window (any, when null) whose number
// lies from `first` to `last` (any, when both are 0); PM_REMOVE takes it from the queue.
ZORSIM_API BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// The scan code of a virtual key on a US keyboard (MAPVK_VK_TO_VSC), 0 for one it has none of.
ZORSIM_API UINT MapVirtualKeyA(UINT code, UINT mapType);
// Whether the window's procedure takes Unicode characters (see zorsim::setWindowUnicode).
ZORSIM_API BOOL IsWindowUnicode(HWND window);
// The ANSI code page's characters (Windows-1252) into UTF-16; it has no lead bytes.
ZORSIM_API int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int count,
                                   WCHAR* wide, int wideCount);
ZORSIM_API BOOL IsDBCSLeadByte(BYTE byte);

// The messages and services of a frame made from the window's messages
// (CKBManager::SetFrameFromMessages): the cursor's moves and leaving, the vertical wheel, the
// focus coming, the ranges of the input messages that change the thread's key state, and the
// end of the modal loops that take them without the window procedure.
#define WM_SETFOCUS 0x0007
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCXBUTTONDBLCLK 0x00AD
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x020E
#define WM_EXITMENULOOP 0x0212
#define WM_EXITSIZEMOVE 0x0232
#define WM_MOUSELEAVE 0x02A3
#define TME_LEAVE 0x00000002
#define HOVER_DEFAULT 0xFFFFFFFF

struct TRACKMOUSEEVENT {
    DWORD cbSize;
    DWORD dwFlags;
    HWND hwndTrack;
    DWORD dwHoverTime;
};

// Has WM_MOUSELEAVE posted to the window once the cursor leaves its client area. The
// simulation has no window rectangles, so it posts none: its tests deliver the message.
ZORSIM_API BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);
// The window with the keyboard focus: the one in the foreground, as simulated windows have no
// children (null while another application's window is in front), unless zorsim::setFocus
// gave it to another.
ZORSIM_API HWND GetFocus();
/// \endcond
