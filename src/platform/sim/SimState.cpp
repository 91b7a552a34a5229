/*
 * Keeps the single State behind the simulated platform and the functions that arrange and inspect
 * it. Setters change the desktop that the simulated Win32 calls read, while failNext queues faults
 * for takeFault to hand out. Calls are recorded in a ring that calls() unrolls in order. Messages
 * reach the window procedure through sendMessage, directly or from the posted queue, and capture
 * changes reach it through moveCapture. reset() puts all of this back and then runs the registered
 * hooks. Nothing here takes a lock.
 */
#include "SimState.h"

#include "ResetHooks.h"

#include <utility>

namespace zorsim::detail {

namespace {

// Constant-initialised, as the libraries register their hooks while they are loaded.
ResetHook g_resetHooks[4];

} // namespace

// Slots fill from the front, so reaching an empty one proves the hook is not registered yet. Once
// all four are taken, a further hook is ignored.
void onReset(ResetHook hook) {
    for (ResetHook& slot : g_resetHooks) {
        if (slot == hook)
            return;
        if (!slot) {
            slot = hook;
            return;
        }
    }
}

// Built on first use, so code that runs during static initialisation can already call it.
State& state() {
    static State instance;
    return instance;
}

// Compares addresses without dereferencing, so it can be asked about null or a handle from before
// a reset.
bool Desktop::isWindow(HWND window) const {
    for (const auto& w : windows)
        if (w.get() == window)
            return true;
    return false;
}

DWORD Counted::addRef() {
    if (!checkAlive())
        return 0;
    return ++m_refs;
}

DWORD Counted::release() {
    if (!checkAlive())
        return 0;
    // The count is read again after onLastRelease, so that function must not destroy the object.
    if (--m_refs == 0)
        onLastRelease();
    return m_refs;
}

DWORD Counted::loggedAddRef() {
    const DWORD refs = addRef();
    log(Op::AddRef, m_target, 0, 0, ZorHResult(refs));
    return refs;
}

DWORD Counted::loggedRelease() {
    const DWORD refs = release();
    log(Op::Release, m_target, 0, 0, ZorHResult(refs));
    return refs;
}

// A call on a dead object is counted for auditFaults(); addRef and release then return 0 and leave
// the count alone.
bool Counted::checkAlive() const {
    if (alive())
        return true;
    ++state().auditFaults;
    return false;
}

// The earliest queued fault that fits wins. One queued with a count of 2 fails two matching calls
// and is then erased; its result is copied out first, since erasing ends its life.
bool takeFault(Op op, Target target, HRESULT& result) {
    auto& faults = state().faults;
    for (auto f = faults.begin(); f != faults.end(); ++f) {
        if (f->op != op || (f->target != Target::Any && f->target != target))
            continue;
        result = f->result;
        if (--f->remaining == 0)
            faults.erase(f);
        return true;
    }
    return false;
}

// `logged` counts every call and its remainder picks the slot, so a full ring overwrites its
// oldest entry.
void log(Op op, Target target, std::uintptr_t arg1, std::uintptr_t arg2, HRESULT result) {
    State& s = state();
    s.log[s.logged % s.log.size()] = Call{op, target, arg1, arg2, result};
    ++s.logged;
}

void moveCapture(HWND window) {
    Desktop& desktop = state().desktop;
    const HWND previous = desktop.capture;
    // The new holder is stored before the old one is told, so a procedure that asks for the
    // capture sees the change, and a capture it sets itself is not overwritten.
    desktop.capture = window;
    if (previous && previous != window && desktop.procedure)
        desktop.procedure(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
}

} // namespace zorsim::detail

namespace zorsim {

using detail::state;

bool operator==(const Call& a, const Call& b) {
    return a.op == b.op && a.target == b.target && a.arg1 == b.arg1 && a.arg2 == b.arg2 &&
           a.result == b.result;
}

void reset() {
    detail::State& s = state();
    s.devices.clear();
    s.objects.clear();
    s.desktop = detail::Desktop{};
    s.faults.clear();
    // Zeroing the count is enough to empty the log, as calls() reads only the slots it covers.
    s.logged = 0;
    s.auditFaults = 0;
    // Hooks run last, when the simulation is already fresh, and stay registered for the next
    // reset.
    for (detail::ResetHook hook : detail::g_resetHooks)
        if (hook)
            hook();
}

HINSTANCE instance() {
    static HINSTANCE__ module{1};
    return &module;
}

// The first window gets number 1, as the size is read before the insertion. Each is allocated
// separately, so handles stay valid while the list grows. The new window takes the foreground and
// the focus.
HWND createWindow() {
    detail::Desktop& d = state().desktop;
    d.windows.push_back(std::make_unique<HWND__>(
        HWND__{static_cast<int>(d.windows.size()) + 1, POINT{0, 0}, true}));
    HWND window = d.windows.back().get();
    setForeground(window);
    return window;
}

void setForeground(HWND window) {
    state().desktop.foreground = window;
    state().desktop.focus = window;
    detail::loseForeground(window);
}

void setFocus(HWND window) {
    state().desktop.focus = window;
}

HWND foreground() {
    return state().desktop.foreground;
}

void setCursorPos(LONG x, LONG y) {
    state().desktop.cursor = POINT{x, y};
}

void setTickCount(DWORD ticks) {
    state().desktop.ticks = ticks;
}

void advanceTicks(DWORD ticks) {
    state().desktop.ticks += ticks;
}

// Replaces any earlier stepping; a negative count means none.
void advanceTicksOnRead(DWORD ticks, int count) {
    state().desktop.tickStep = ticks;
    state().desktop.tickStepReads = count > 0 ? count : 0;
}

void setDoubleClickTime(UINT milliseconds) {
    state().desktop.doubleClickTime = milliseconds;
}

// Stores the raw byte: GetKeyState reads 0x80 as down and 0x01 as toggled.
void setVirtualKey(BYTE vk, BYTE value) {
    state().desktop.virtualKeys[vk] = value;
}

BYTE virtualKey(BYTE vk) {
    return state().desktop.virtualKeys[vk];
}

HWND capture() {
    return state().desktop.capture;
}

void setWindowProcedure(WindowProcedure procedure) {
    state().desktop.procedure = std::move(procedure);
}

void sendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time, POINT pos) {
    detail::Desktop& d = state().desktop;
    // Without a procedure the message is dropped.
    if (!d.procedure)
        return;
    // A message sent from inside another gives the outer one its stamp back when it returns.
    const bool outerInMessage = d.inMessage;
    const DWORD outerTime = d.messageTime;
    const POINT outerPos = d.messagePos;
    d.inMessage = true;
    d.messageTime = time;
    d.messagePos = pos;
    // Calls a copy, as the procedure may replace itself or reset the simulation while it runs.
    const WindowProcedure procedure = d.procedure;
    procedure(window, msg, wParam, lParam);
    detail::Desktop& after = state().desktop;
    after.inMessage = outerInMessage;
    after.messageTime = outerTime;
    after.messagePos = outerPos;
}

void postMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time, POINT pos) {
    state().desktop.posted.push_back(MSG{window, msg, wParam, lParam, time, pos});
}

// Each message leaves the queue before it is sent, so a nested peek cannot find it again. Messages
// posted meanwhile are sent too, so the loop ends only when the procedure stops posting.
void dispatchPosted() {
    while (!state().desktop.posted.empty()) {
        const MSG next = state().desktop.posted.front();
        state().desktop.posted.pop_front();
        sendMessage(next.hwnd, next.message, next.wParam, next.lParam, next.time, next.pt);
    }
}

void setClientOrigin(HWND window, LONG x, LONG y) {
    if (state().desktop.isWindow(window))
        window->clientOrigin = POINT{x, y};
}

void setWindowUnicode(HWND window, bool unicode) {
    if (state().desktop.isWindow(window))
        window->unicode = unicode;
}

void setScanKey(BYTE code, bool down) {
    state().desktop.scanKeys[code] = down ? 0x80 : 0;
}

// Motion accumulates with 32-bit wrap-around, as DirectInput's counters do.
static LONG wrapAdd(LONG a, LONG b) {
    // Added as unsigned because signed overflow is undefined: 0x7FFFFFFF + 1 wraps to the lowest
    // LONG.
    const std::uint32_t sum = static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b);
    return ZorHResult(sum);
}

// Feeds only the relative motion counters; the desktop cursor stays where setCursorPos put it.
void moveMouse(LONG dx, LONG dy) {
    auto& motion = state().desktop.motion;
    motion[0] = wrapAdd(motion[0], dx);
    motion[1] = wrapAdd(motion[1], dy);
}

void turnWheel(LONG dz) {
    auto& motion = state().desktop.motion;
    motion[2] = wrapAdd(motion[2], dz);
}

void setMouseButton(int button, bool down) {
    if (button >= 0 && button < 8)
        state().desktop.buttons[static_cast<std::size_t>(button)] = down ? 0x80 : 0;
}

void failNext(Op op, HRESULT result, int count, Target target) {
    if (count > 0)
        state().faults.push_back(detail::Fault{op, target, result, count});
}

std::vector<Call> calls() {
    const detail::State& s = state();
    const std::size_t kept = s.logged < s.log.size() ? s.logged : s.log.size();
    std::vector<Call> out;
    out.reserve(kept);
    // Oldest first. If the ring had 4 slots and 6 calls were logged, i runs from 2 to 5 and reads
    // slots 2, 3, 0 and 1.
    for (std::size_t i = s.logged - kept; i < s.logged; ++i)
        out.push_back(s.log[i % s.log.size()]);
    return out;
}

std::vector<Call> calls(Op op, Target target) {
    std::vector<Call> out;
    for (const Call& c : calls())
        if (c.op == op && (target == Target::Any || c.target == target))
            out.push_back(c);
    return out;
}

void clearCalls() {
    state().logged = 0;
}

// Released objects stay in the list until reset(), so they have to be filtered out here.
int liveInterfaces() {
    int live = 0;
    for (const auto& object : state().objects)
        live += object->alive() ? 1 : 0;
    return live;
}

int auditFaults() {
    return state().auditFaults;
}

const char* toString(Op op) {
    // The names must stand in the order of Op's values, as the value is the index; one past the
    // end gives "?".
    static const char* const names[] = {
        "DirectInput8Create",
        "CreateDevice",
        "SetDataFormat",
        "SetCooperativeLevel",
        "Acquire",
        "Unacquire",
        "GetDeviceState",
        "SetProperty",
        "AddRef",
        "Release",
        "GetCursorPos",
        "GetDoubleClickTime",
        "GetTickCount",
        "GetKeyboardState",
        "GetKeyState",
        "SetCapture",
        "ReleaseCapture",
        "GetCapture",
        "ClientToScreen",
        "GetMessageTime",
        "GetMessagePos",
        "MapVirtualKey",
        "IsWindowUnicode",
        "MultiByteToWideChar",
        "IsDBCSLeadByte",
        "PeekMessage",
        "TrackMouseEvent",
        "GetFocus",
    };
    const auto index = static_cast<std::size_t>(op);
    return index < sizeof names / sizeof *names ? names[index] : "?";
}

const char* toString(Target target) {
    static const char* const names[] = {"Any", "System", "Root", "Keyboard", "Mouse"};
    const auto index = static_cast<std::size_t>(target);
    return index < sizeof names / sizeof *names ? names[index] : "?";
}

} // namespace zorsim
