// Control interface of the simulated platform.
//
// On systems without DirectInput the module runs against ZORSim, a scriptable simulation of
// the few Windows and DirectInput 8 services it calls. Hosts and tests drive it from here:
//
//   zorsim::reset();                        // fresh desktop, no devices, empty log
//   HWND wnd = zorsim::createWindow();      // a top-level window, now in the foreground
//   zorsim::setCursorPos(120, 80);          // what GetCursorPos answers
//   zorsim::setVirtualKey(VK_LBUTTON, 0x80);// what GetKeyboardState answers
//   zorsim::turnWheel(120);                 // what the next mouse read reports as Z
//   zorsim::advanceTicks(100);              // what GetTickCount answers
//
// DirectInput rules the simulation applies, as Windows does:
// - GetDeviceState on an unacquired device gives DIERR_NOTACQUIRED, with a size other than
//   the data format's DIERR_INVALIDPARAM.
// - Acquire of an acquired device and Unacquire of an unacquired one give S_FALSE; Acquire
//   before SetDataFormat gives DIERR_INVALIDPARAM.
// - SetDataFormat, SetCooperativeLevel and SetProperty on an acquired device give
//   DIERR_ACQUIRED.
// - SetCooperativeLevel needs exactly one of DISCL_EXCLUSIVE/DISCL_NONEXCLUSIVE and one of
//   DISCL_FOREGROUND/DISCL_BACKGROUND (else DIERR_INVALIDPARAM) and a window made by
//   createWindow (else E_HANDLE); non-exclusive background access needs no window.
// - When a window loses the foreground its foreground devices are unacquired; the next read
//   reports DIERR_INPUTLOST, later ones DIERR_NOTACQUIRED, and Acquire gives
//   DIERR_OTHERAPPHASPRIO until the window is in the foreground again.
// - Relative mouse axes and the wheel count the motion since the last read (or acquisition)
//   and are reset by each read; in absolute mode (DIPROP_AXISMODE) they report the
//   accumulated position.
//
// On top of that: fault injection, a call log, and reference counts with an audit. The
// simulation keeps one global state and is not thread-safe.
#pragma once

#include "SimDInput.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zorsim {

// The operations the simulation performs and logs.
enum class Op {
    DirectInput8Create,
    CreateDevice,
    SetDataFormat,
    SetCooperativeLevel,
    Acquire,
    Unacquire,
    GetDeviceState,
    SetProperty,
    AddRef,
    Release,
    GetCursorPos,
    GetDoubleClickTime,
    GetTickCount,
    GetKeyboardState,
    GetKeyState,
    SetCapture,
    ReleaseCapture,
    GetCapture,
};

// What an operation was called on. System stands for the Win32 services.
enum class Target { Any, System, Root, Keyboard, Mouse };

ZORSIM_API const char* toString(Op op);
ZORSIM_API const char* toString(Target target);

// One logged call. CreateDevice's target is the device asked for (Keyboard, Mouse, or Any
// for an unknown GUID). The arguments recorded per operation:
//   DirectInput8Create   arg1 = version
//   SetDataFormat        arg1 = the format's data size
//   SetCooperativeLevel  arg1 = the window as an integer, arg2 = the flags
//   GetDeviceState       arg1 = the size passed
//   SetProperty          arg1 = 1 for DIPROP_AXISMODE (0 otherwise), arg2 = dwData
//   GetKeyState          arg1 = the virtual-key code
//   SetCapture           arg1 = the window as an integer
// and 0 for everything not listed.
struct Call {
    Op op;
    Target target;
    std::uintptr_t arg1;
    std::uintptr_t arg2;
    HRESULT result;
};
ZORSIM_API bool operator==(const Call& a, const Call& b);
inline bool operator!=(const Call& a, const Call& b) {
    return !(a == b);
}

// Forgets every window, device, fault and logged call and restores the default desktop:
// no window, cursor at (0, 0), tick count 0, double-click time 500 ms, every key, button
// and axis at rest. The interfaces handed out are freed: release devices before calling it.
ZORSIM_API void reset();

// The instance handle a simulated host passes to DirectInput8Create.
ZORSIM_API HINSTANCE instance();

// Creates a top-level window and brings it to the foreground.
ZORSIM_API HWND createWindow();
// Brings a window to the foreground; null stands for another application's window.
ZORSIM_API void setForeground(HWND window);
ZORSIM_API HWND foreground();

ZORSIM_API void setCursorPos(LONG x, LONG y);
ZORSIM_API void setTickCount(DWORD ticks);
// Advances the tick count, wrapping past 2^32 like the real one.
ZORSIM_API void advanceTicks(DWORD ticks);
// Makes each of the next `count` GetTickCount calls advance the tick count by `ticks` before
// answering: a clock that runs while a poll is in progress. A later call replaces the rule.
ZORSIM_API void advanceTicksOnRead(DWORD ticks, int count = 1);
ZORSIM_API void setDoubleClickTime(UINT milliseconds);

// The virtual-key state array GetKeyboardState copies (bit 0x80: down).
ZORSIM_API void setVirtualKey(BYTE vk, BYTE value);
ZORSIM_API BYTE virtualKey(BYTE vk);
// The window that has the mouse capture (SetCapture), or null.
ZORSIM_API HWND capture();
// Receives the messages the simulation sends to a window as Windows does, from inside the
// call that causes them: WM_CAPTURECHANGED, to the window losing the capture, with the window
// taking it (or null) as lParam. Without one (as after reset) they are not delivered.
using WindowProcedure = std::function<void(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)>;
ZORSIM_API void setWindowProcedure(WindowProcedure procedure);
// The keyboard device's state, by DirectInput scan code.
ZORSIM_API void setScanKey(BYTE code, bool down);
// Mouse device input: relative motion, wheel turns and the eight buttons (0 to 7).
ZORSIM_API void moveMouse(LONG dx, LONG dy);
ZORSIM_API void turnWheel(LONG dz);
ZORSIM_API void setMouseButton(int button, bool down);

// Makes the next `count` calls of `op` on `target` return `result` without doing anything
// else. Target::Any matches every target. Rules are used up in the order they were given.
// AddRef, Release, GetTickCount and GetDoubleClickTime return counts and times, and
// GetKeyState, SetCapture, ReleaseCapture and GetCapture states: they are never faulted.
// GetCursorPos and GetKeyboardState return a BOOL, so 0 makes them fail.
ZORSIM_API void failNext(Op op, HRESULT result, int count = 1, Target target = Target::Any);

// The logged calls, oldest first. The log keeps the most recent 4096.
ZORSIM_API std::vector<Call> calls();
// The logged calls of one operation (on one target, unless Any).
ZORSIM_API std::vector<Call> calls(Op op, Target target = Target::Any);
ZORSIM_API void clearCalls();

// Audit: interfaces whose reference count is above zero, and the number of calls (Release
// included) made on an interface that had already been released to zero. Released
// interfaces stay in memory until reset, so such a call is counted rather than crashing.
ZORSIM_API int liveInterfaces();
ZORSIM_API int auditFaults();

} // namespace zorsim
