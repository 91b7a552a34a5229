// The names a host's window procedure uses have Windows' values on the simulation too: the
// same checks compile against <windows.h> and <windowsx.h> in the Windows builds and against
// the simulation's ZORDll/sim/SimWin32.h in the Linux ones.
#include <ZORDll/ZORPlatform.h>

#if ZORDLL_PLATFORM_WIN32
#include <windowsx.h>
#endif

#include <type_traits>

static_assert(sizeof(LRESULT) == sizeof(void*) && std::is_signed<LRESULT>::value, "LRESULT");
static_assert(std::is_same<WNDPROC, LRESULT(CALLBACK*)(HWND, UINT, WPARAM, LPARAM)>::value,
              "WNDPROC");

static_assert(WM_DESTROY == 0x0002 && WM_KILLFOCUS == 0x0008 && WM_ACTIVATEAPP == 0x001C &&
                  WM_NCDESTROY == 0x0082 && WM_CAPTURECHANGED == 0x0215,
              "the focus, activation, capture and destruction messages");
static_assert(WM_MOUSEMOVE == 0x0200 && WM_LBUTTONDOWN == 0x0201 && WM_LBUTTONUP == 0x0202 &&
                  WM_LBUTTONDBLCLK == 0x0203 && WM_RBUTTONDOWN == 0x0204 &&
                  WM_RBUTTONUP == 0x0205 && WM_RBUTTONDBLCLK == 0x0206 &&
                  WM_MBUTTONDOWN == 0x0207 && WM_MBUTTONUP == 0x0208 &&
                  WM_MBUTTONDBLCLK == 0x0209 && WM_MOUSEWHEEL == 0x020A &&
                  WM_XBUTTONDOWN == 0x020B && WM_XBUTTONUP == 0x020C &&
                  WM_XBUTTONDBLCLK == 0x020D && WM_MOUSEHWHEEL == 0x020E,
              "the mouse messages");
static_assert(MK_LBUTTON == 0x01 && MK_RBUTTON == 0x02 && MK_SHIFT == 0x04 && MK_CONTROL == 0x08 &&
                  MK_MBUTTON == 0x10 && MK_XBUTTON1 == 0x20 && MK_XBUTTON2 == 0x40 &&
                  XBUTTON1 == 1 && XBUTTON2 == 2 && WHEEL_DELTA == 120,
              "the key-state flags and the X buttons");

// The parameter macros, on values that need each one's sign and width.
static_assert(MAKELPARAM(0x1234, 0x5678) == 0x56781234 && LOWORD(0xFFFF1234u) == 0x1234 &&
                  HIWORD(0xFFFF1234u) == 0xFFFF,
              "the words");
static_assert(GET_X_LPARAM(MAKELPARAM(-5, -7)) == -5 && GET_Y_LPARAM(MAKELPARAM(-5, -7)) == -7,
              "client positions left of and above the origin");
static_assert(GET_KEYSTATE_WPARAM(MAKEWPARAM(MK_LBUTTON | MK_SHIFT, -WHEEL_DELTA)) ==
                      (MK_LBUTTON | MK_SHIFT) &&
                  GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(MK_SHIFT, -WHEEL_DELTA)) == -WHEEL_DELTA,
              "a wheel turn towards the user, with Shift held");
static_assert(GET_XBUTTON_WPARAM(MAKEWPARAM(MK_XBUTTON2, XBUTTON2)) == XBUTTON2, "an X button");
