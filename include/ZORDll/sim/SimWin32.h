/// \file
/// \brief Win32-shaped types and services of the simulated platform.
///
/// Declares, in the shape the module and its hosts use them on Windows, the handful of
/// types and user/kernel services the module needs. The services are implemented by the
/// ZORSim library and answer from the simulated desktop (see ZORSim.h). The Windows names
/// mean what Windows' documentation says of them; the reference lists this header's own.
#pragma once

#include <cstdint>

/// \brief Marks the simulation's exported functions and data: default visibility.
#define ZORSIM_API __attribute__((visibility("default")))
/// \cond WINDOWS_SHAPED
#define WINAPI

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

#define TRUE 1
#define FALSE 0

struct HWND__;
struct HINSTANCE__;
typedef HWND__* HWND;
typedef HINSTANCE__* HINSTANCE;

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

// Window messages a host forwards to the keyboard manager, and the X button flags that
// WM_XBUTTON* messages carry in the high word of wParam.
#define WM_KILLFOCUS 0x0008
#define WM_ACTIVATEAPP 0x001C
#define WM_NCDESTROY 0x0082
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_XBUTTONDOWN 0x020B
#define WM_XBUTTONUP 0x020C
#define WM_XBUTTONDBLCLK 0x020D
#define WM_MOUSEHWHEEL 0x020E
#define WM_CAPTURECHANGED 0x0215
#define XBUTTON1 0x0001
#define XBUTTON2 0x0002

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

// The messages and services of a frame made from the window's messages
// (CKBManager::SetFrameFromMessages): the cursor's moves and leaving, the vertical wheel, the
// focus coming, the ranges of the input messages that change the thread's key state, and the
// end of the modal loops that take them without the window procedure.
#define WM_SETFOCUS 0x0007
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCXBUTTONDBLCLK 0x00AD
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_MOUSEWHEEL 0x020A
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
