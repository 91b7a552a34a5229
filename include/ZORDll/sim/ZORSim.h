/// \file
/// \brief ZORSim: the control interface of the simulated platform.
///
/// On systems without DirectInput the module runs against ZORSim, a scriptable simulation of
/// the few Windows and DirectInput 8 services it calls. Hosts and tests drive it from here:
///
///     zorsim::reset();                        // fresh desktop and module state, empty log
///     HWND wnd = zorsim::createWindow();      // a top-level window, now in the foreground
///     zorsim::setCursorPos(120, 80);          // what GetCursorPos answers
///     zorsim::setVirtualKey(VK_LBUTTON, 0x80);// what GetKeyboardState answers
///     zorsim::turnWheel(120);                 // what the next mouse read reports as Z
///     zorsim::advanceTicks(100);              // what GetTickCount answers
///
/// DirectInput rules the simulation applies, as Windows does:
/// - GetDeviceState on an unacquired device gives DIERR_NOTACQUIRED, with a size other than
///   the data format's DIERR_INVALIDPARAM.
/// - Acquire of an acquired device and Unacquire of an unacquired one give S_FALSE; Acquire
///   before SetDataFormat gives DIERR_INVALIDPARAM.
/// - SetDataFormat, SetCooperativeLevel and SetProperty on an acquired device give
///   DIERR_ACQUIRED.
/// - SetCooperativeLevel needs exactly one of DISCL_EXCLUSIVE/DISCL_NONEXCLUSIVE and one of
///   DISCL_FOREGROUND/DISCL_BACKGROUND (else DIERR_INVALIDPARAM) and a window made by
///   createWindow (else E_HANDLE); non-exclusive background access needs no window.
/// - When a window loses the foreground its foreground devices are unacquired; the next read
///   reports DIERR_INPUTLOST, later ones DIERR_NOTACQUIRED, and Acquire gives
///   DIERR_OTHERAPPHASPRIO until the window is in the foreground again.
/// - Relative mouse axes and the wheel count the motion since the last read (or acquisition)
///   and are reset by each read; in absolute mode (DIPROP_AXISMODE) they report the
///   accumulated position.
///
/// On top of that: fault injection, a call log, and reference counts with an audit. The
/// simulation keeps one global state and is not thread-safe.
#pragma once

#include "SimDInput.h"

#include <cstdint>
#include <functional>
#include <vector>

/// \brief The simulated platform's controls, for hosts' and the module's own tests.
namespace zorsim {

/// \brief The operations the simulation performs and logs.
enum class Op {
    DirectInput8Create,  ///< Creating the root object.
    CreateDevice,        ///< IDirectInput8A::CreateDevice.
    SetDataFormat,       ///< IDirectInputDevice8A::SetDataFormat.
    SetCooperativeLevel, ///< IDirectInputDevice8A::SetCooperativeLevel.
    Acquire,             ///< IDirectInputDevice8A::Acquire.
    Unacquire,           ///< IDirectInputDevice8A::Unacquire.
    GetDeviceState,      ///< IDirectInputDevice8A::GetDeviceState.
    SetProperty,         ///< IDirectInputDevice8A::SetProperty.
    AddRef,              ///< IUnknown::AddRef, on any interface.
    Release,             ///< IUnknown::Release, on any interface.
    GetCursorPos,        ///< The Win32 GetCursorPos.
    GetDoubleClickTime,  ///< The Win32 GetDoubleClickTime.
    GetTickCount,        ///< The Win32 GetTickCount.
    GetKeyboardState,    ///< The Win32 GetKeyboardState.
    GetKeyState,         ///< The Win32 GetKeyState.
    SetCapture,          ///< The Win32 SetCapture.
    ReleaseCapture,      ///< The Win32 ReleaseCapture.
    GetCapture,          ///< The Win32 GetCapture.
    ClientToScreen,      ///< The Win32 ClientToScreen.
    GetMessageTime,      ///< The Win32 GetMessageTime.
    GetMessagePos,       ///< The Win32 GetMessagePos.
    MapVirtualKey,       ///< The Win32 MapVirtualKeyA.
    IsWindowUnicode,     ///< The Win32 IsWindowUnicode.
    MultiByteToWideChar, ///< The Win32 MultiByteToWideChar.
    IsDBCSLeadByte,      ///< The Win32 IsDBCSLeadByte.
    PeekMessage,         ///< The Win32 PeekMessageA.
    TrackMouseEvent,     ///< The Win32 TrackMouseEvent.
    GetFocus,            ///< The Win32 GetFocus.
};

/// \brief What an operation was called on.
enum class Target {
    Any,      ///< Any target (in failNext and calls); an unknown device GUID in the log.
    System,   ///< The Win32 services.
    Root,     ///< The DirectInput root object.
    Keyboard, ///< The system keyboard device.
    Mouse,    ///< The system mouse device.
};

/// \brief The operation's name, for messages.
/// \param op the operation.
/// \return its name, such as "GetDeviceState"; a static string.
ZORSIM_API const char* toString(Op op);
/// \brief The target's name, for messages.
/// \param target the target.
/// \return its name, such as "Mouse"; a static string.
ZORSIM_API const char* toString(Target target);

/// \brief One logged call.
///
/// CreateDevice's target is the device asked for (Keyboard, Mouse, or Any for an unknown
/// GUID). The arguments recorded per operation:
///
/// | Operation | Arguments |
/// | --- | --- |
/// | DirectInput8Create | arg1 = version |
/// | SetDataFormat | arg1 = the format's data size |
/// | SetCooperativeLevel | arg1 = the window as an integer, arg2 = the flags |
/// | GetDeviceState | arg1 = the size passed |
/// | SetProperty | arg1 = 1 for DIPROP_AXISMODE (0 otherwise), arg2 = dwData |
/// | GetKeyState | arg1 = the virtual-key code |
/// | SetCapture | arg1 = the window as an integer |
/// | ClientToScreen | arg1 = the window as an integer |
/// | MapVirtualKey | arg1 = the code, arg2 = the map type |
/// | IsWindowUnicode | arg1 = the window as an integer |
/// | MultiByteToWideChar | arg1 = the code page, arg2 = the first byte |
/// | IsDBCSLeadByte | arg1 = the byte |
/// | PeekMessage | arg1 = the window as an integer, arg2 = the flags |
/// | TrackMouseEvent | arg1 = the window as an integer, arg2 = the flags |
///
/// and 0 for everything not listed.
struct Call {
    Op op;               ///< The operation.
    Target target;       ///< What it was called on.
    std::uintptr_t arg1; ///< The first recorded argument.
    std::uintptr_t arg2; ///< The second recorded argument.
    HRESULT result;      ///< What it answered (a BOOL as 1 or 0 for the Win32 services).
};
/// \brief Whether two logged calls are the same in every field.
/// \param a one call.
/// \param b the other.
/// \return true when they are equal.
ZORSIM_API bool operator==(const Call& a, const Call& b);
/// \brief Whether two logged calls differ in any field.
/// \param a one call.
/// \param b the other.
/// \return true when they differ.
inline bool operator!=(const Call& a, const Call& b) {
    return !(a == b);
}

/// \brief Forgets every window, device, fault and logged call and restores the default
/// desktop: no window, cursor at (0, 0), tick count 0, double-click time 500 ms, every key,
/// button and axis at rest, no window procedure.
///
/// It also puts back what the module and its keyboard manager keep for the whole process, as
/// a fresh process has it, so that a host's test cases run in one process pass in any order
/// with reset() alone between them: each button's release clock is not yet started (the next
/// release is a single click, as the first one in a process is;
/// zorsim::resetReleaseClocks), the mouse record that every device's GetMousePos reads is
/// zero, and no keyboard manager is in the message-fed mode (the transitions waiting are
/// dropped, no observer is told, and the next window message starts the mode afresh).
///
/// It keeps the host's own objects as they are: devices, keyboard managers and their key
/// arrays, sinks. The interfaces handed out are freed: release devices before calling it.
/// ZORInputDevice::GetDevice names the newest device until the host destroys it.
ZORSIM_API void reset();

/// \brief The instance handle a simulated host passes to DirectInput8Create.
/// \return a handle that is never null.
ZORSIM_API HINSTANCE instance();

/// \brief Creates a top-level window and brings it to the foreground.
/// \return the new window.
ZORSIM_API HWND createWindow();
/// \brief Brings a window to the foreground, unacquiring the foreground devices of the one
/// that loses it.
/// \param window a window made by createWindow; null stands for another application's window.
ZORSIM_API void setForeground(HWND window);
/// \brief The window in the foreground.
/// \return the window; null when another application's window is in front.
ZORSIM_API HWND foreground();
/// \brief Gives the keyboard focus (what GetFocus answers) to a window without a change of the
/// foreground, which also moves the focus; no message is sent.
/// \param window a window made by createWindow, or null for none of them.
ZORSIM_API void setFocus(HWND window);

/// \brief Sets what GetCursorPos answers.
/// \param x the screen x.
/// \param y the screen y.
ZORSIM_API void setCursorPos(LONG x, LONG y);
/// \brief Sets what GetTickCount answers.
/// \param ticks the tick count, in milliseconds.
ZORSIM_API void setTickCount(DWORD ticks);
/// \brief Advances the tick count, wrapping past 2^32 like the real one.
/// \param ticks the milliseconds to add.
ZORSIM_API void advanceTicks(DWORD ticks);
/// \brief Makes each of the next GetTickCount calls advance the tick count before answering:
/// a clock that runs while a poll is in progress. A later call replaces the rule.
/// \param ticks the milliseconds each of those calls adds.
/// \param count how many calls do so.
ZORSIM_API void advanceTicksOnRead(DWORD ticks, int count = 1);
/// \brief Sets what GetDoubleClickTime answers.
/// \param milliseconds the double-click time.
ZORSIM_API void setDoubleClickTime(UINT milliseconds);

/// \brief Sets one byte of the virtual-key state array GetKeyboardState copies.
/// \param vk the virtual-key code.
/// \param value the byte (bit 0x80: down, bit 0x01: toggled).
ZORSIM_API void setVirtualKey(BYTE vk, BYTE value);
/// \brief One byte of the virtual-key state array.
/// \param vk the virtual-key code.
/// \return the byte GetKeyboardState would copy.
ZORSIM_API BYTE virtualKey(BYTE vk);
/// \brief The window that has the mouse capture (SetCapture).
/// \return the window, or null.
ZORSIM_API HWND capture();
/// \brief What receives the messages the simulation sends to a window.
///
/// Called as Windows calls a window procedure, from inside the call that causes the message:
/// WM_CAPTURECHANGED, to the window losing the capture, with the window taking it (or null)
/// as lParam.
using WindowProcedure = std::function<void(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)>;
/// \brief Sets the procedure that receives the simulation's window messages.
/// \param procedure the procedure; without one (as after reset) messages are not delivered.
ZORSIM_API void setWindowProcedure(WindowProcedure procedure);
/// \brief Delivers a message to the window procedure as Windows dispatches one it took from
/// the queue: during the call GetMessageTime answers `time` and GetMessagePos `pos`. Outside
/// such a call they answer the tick count and the cursor position, as for a message handled
/// the moment it arrives.
/// \param window the window.
/// \param msg the message.
/// \param wParam its wParam.
/// \param lParam its lParam.
/// \param time the message's time.
/// \param pos where the cursor was when the message was posted, in screen coordinates.
ZORSIM_API void sendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time,
                            POINT pos);
/// \brief Posts a message to the thread's queue, as the system posts input: PeekMessageA sees
/// it, and dispatchPosted delivers it.
/// \param window the window.
/// \param msg the message.
/// \param wParam its wParam.
/// \param lParam its lParam.
/// \param time the message's time.
/// \param pos where the cursor was when it was posted, in screen coordinates.
ZORSIM_API void postMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time,
                            POINT pos);
/// \brief The lParam of a key message (WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP) as
/// Windows makes it: a repeat count of 1, the scan code and the extended bit, the
/// previous-state bit of an auto-repeat and of every release, the transition bit of a release.
/// \param scan the scan code, with 0x100 for an extended key (0x148: the up arrow).
/// \param down whether the message is a press (or an auto-repeat).
/// \param repeat whether a press is an auto-repeat.
/// \return the lParam.
inline LPARAM keyParam(unsigned scan, bool down, bool repeat = false) {
    std::uint32_t bits = 1u | (scan & 0x1FFu) << 16;
    if (repeat || !down)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    return static_cast<LPARAM>(bits);
}
/// \brief Delivers every posted message, oldest first, as sendMessage does, each taken from
/// the queue before it is delivered.
ZORSIM_API void dispatchPosted();
/// \brief Places a window's client area: what ClientToScreen adds to client coordinates.
/// Windows start with their client area at the screen's origin.
/// \param window a window made by createWindow.
/// \param x the screen x of the client area's left edge.
/// \param y the screen y of its top edge.
ZORSIM_API void setClientOrigin(HWND window, LONG x, LONG y);
/// \brief Sets whether a window's procedure takes Unicode characters, as IsWindowUnicode
/// answers: a window registered with RegisterClassW does, one of RegisterClassA does not, and
/// its WM_CHAR messages carry the ANSI code page's bytes. Windows start as Unicode windows.
/// \param window a window made by createWindow.
/// \param unicode whether it takes Unicode characters.
ZORSIM_API void setWindowUnicode(HWND window, bool unicode);
/// \brief Sets the keyboard device's state of one key.
/// \param code the DirectInput scan code.
/// \param down whether the key is down.
ZORSIM_API void setScanKey(BYTE code, bool down);
/// \brief Moves the mouse device: relative motion for the next read.
/// \param dx the motion along x.
/// \param dy the motion along y.
ZORSIM_API void moveMouse(LONG dx, LONG dy);
/// \brief Turns the mouse device's wheel: what the next read reports as Z.
/// \param dz the wheel motion, 120 a notch.
ZORSIM_API void turnWheel(LONG dz);
/// \brief Sets one of the mouse device's eight buttons.
/// \param button the button, 0 to 7.
/// \param down whether it is down.
ZORSIM_API void setMouseButton(int button, bool down);

/// \brief Makes the next calls of an operation return a result without doing anything else.
///
/// Rules are used up in the order they were given. AddRef, Release, GetTickCount,
/// GetDoubleClickTime, GetMessageTime and GetMessagePos return counts, times and positions,
/// and GetKeyState, SetCapture, ReleaseCapture, GetCapture, MapVirtualKey, IsWindowUnicode,
/// IsDBCSLeadByte, PeekMessage and GetFocus states: they are never faulted. GetCursorPos,
/// GetKeyboardState, ClientToScreen and TrackMouseEvent return a BOOL, so 0 makes them fail;
/// MultiByteToWideChar returns the units it wrote, so 0 makes it fail.
/// \param op the operation to fault.
/// \param result what it returns instead.
/// \param count how many calls are faulted.
/// \param target what the calls must be made on; Target::Any matches every target.
ZORSIM_API void failNext(Op op, HRESULT result, int count = 1, Target target = Target::Any);

/// \brief The logged calls, oldest first. The log keeps the most recent 4096.
/// \return a copy of the log.
ZORSIM_API std::vector<Call> calls();
/// \brief The logged calls of one operation.
/// \param op the operation.
/// \param target only the calls on this target, unless Any.
/// \return those calls, oldest first.
ZORSIM_API std::vector<Call> calls(Op op, Target target = Target::Any);
/// \brief Empties the log.
ZORSIM_API void clearCalls();

/// \brief Audit: the interfaces whose reference count is above zero.
/// \return their number.
ZORSIM_API int liveInterfaces();
/// \brief Audit: the calls (Release included) made on an interface already released to zero.
///
/// Released interfaces stay in memory until reset, so such a call is counted rather than
/// crashing.
/// \return their number.
ZORSIM_API int auditFaults();

} // namespace zorsim
