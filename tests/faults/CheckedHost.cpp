/*
 * Drives real ZORInputDevice objects on a simulated platform and holds them to a model that
 * predicts what each call must do. A typical operation clears the simulator's call log, calls the
 * device, then walks the new log in the order the model expects, updating the model on the way and
 * comparing the result. Polls that deliver events are also replayed step by step, and the events
 * and the device state each sink saw are compared with the replay. Setters for the cursor, keys,
 * buttons and clock write both the simulator and the host's own copy, which the replay reads, so
 * they have to be used instead of calling the simulator directly.
 */
#include "CheckedHost.h"

#include "FeedRules.h"
#include "LogWalk.h"

#include <climits>
#include <cstring>
#include <sstream>

namespace zorcheck {

using zorsim::Call;
using zorsim::Op;
using zorsim::Target;

namespace {

// The module-wide release clocks as the module keeps them: one per process, like the
// module's own, and put back to not yet started by zorsim::reset(), as each host starts.
struct Clock {
    // Kept apart from `last` because 0 is a tick count like any other, so no value of `last` could
    // mean not yet started.
    bool started = false;
    DWORD last = 0;
};
// Shared by all slots: a left release on one device can be followed by a double click on another.
// Left and right releases are timed apart.
Clock g_leftClock, g_rightClock;

// Success is any result that is not negative, so S_FALSE passes as S_OK does.
bool ok(HRESULT result) {
    return result >= 0;
}

// Reads the bits as two's complement without an out-of-range signed conversion: 0xFFFFFFFF becomes
// 0x7FFFFFFF + INT_MIN, which is -1.
int asInt(std::uint32_t bits) {
    return bits <= 0x7FFFFFFFu ? static_cast<int>(bits)
                               : static_cast<int>(bits - 0x80000000u) + INT_MIN;
}

// The low half is x, the high half y. The mask keeps a negative x out of y's half: x = -1, y = 2
// gives 0x0002FFFF. Coordinates beyond 16 bits lose their upper part.
int packed(POINT p) {
    return asInt((static_cast<std::uint32_t>(p.y) << 16) |
                 (static_cast<std::uint32_t>(p.x) & 0xFFFFu));
}

// Subtracts as unsigned so that far apart coordinates wrap instead of overflowing; from 10 to 7
// gives 0xFFFFFFFD, read back as -3.
int delta(LONG from, LONG to) {
    return asInt(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

// Both axes must pass the threshold, and strictly: with 2, a move of 3 by 3 counts, while 3 by 2
// or 100 by 0 does not. A negative threshold is passed even without motion.
bool movedPast(POINT from, POINT to, int threshold) {
    auto distance = [](LONG a, LONG b) {
        // Widened to 64 bits first, since the distance between two LONGs may not fit in one.
        return a > b ? std::int64_t{a} - b : std::int64_t{b} - a;
    };
    return distance(from.x, to.x) > threshold && distance(from.y, to.y) > threshold;
}

// Any of the upper four bits counts as down, not only 0x80; the low nibble, where Windows keeps
// the toggle bit, does not.
bool down(const BYTE* keys, int vk) {
    return (keys[vk] & 0xF0) != 0;
}

unsigned int modifiersOf(const BYTE* keys) {
    const struct {
        int vk;
        unsigned int bit;
    } table[] = {{VK_LBUTTON, IMF_LBUTTON}, {VK_RBUTTON, IMF_RBUTTON}, {VK_MBUTTON, IMF_MBUTTON},
                 {VK_CONTROL, IMF_CONTROL}, {VK_SHIFT, IMF_SHIFT},     {VK_MENU, IMF_ALT}};
    unsigned int bits = 0;
    for (const auto& key : table)
        if (down(keys, key.vk))
            bits |= key.bit;
    return bits;
}

// A drag: the middle button down, or the left and the right button both.
bool dragging(unsigned int modifiers) {
    constexpr unsigned int chord = IMF_LBUTTON | IMF_RBUTTON;
    return (modifiers & IMF_MBUTTON) || (modifiers & chord) == chord;
}

// A manager presents buttons and modifier keys in its array as Windows would: bit 0x80 down,
// the thread's low nibble kept.
template <std::size_t N>
void present(std::array<BYTE, 256>& keys, const std::pair<BYTE, unsigned char> (&which)[N],
             unsigned char bits) {
    // A toggle bit survives both ways: 0x01 with the button held becomes 0x81, and 0x81 with it up
    // becomes 0x01.
    for (const auto& key : which)
        keys[key.first] =
            static_cast<BYTE>((keys[key.first] & 0x0F) | ((bits & key.second) ? 0x80 : 0));
}

void presentButtons(std::array<BYTE, 256>& keys, unsigned char buttons) {
    const std::pair<BYTE, unsigned char> table[] = {{VK_LBUTTON, CKB_LBUTTON},
                                                    {VK_RBUTTON, CKB_RBUTTON},
                                                    {VK_MBUTTON, CKB_MBUTTON},
                                                    {VK_XBUTTON1, CKB_XBUTTON1},
                                                    {VK_XBUTTON2, CKB_XBUTTON2}};
    present(keys, table, buttons);
}

void presentModifiers(std::array<BYTE, 256>& keys, unsigned char modifiers) {
    const std::pair<BYTE, unsigned char> table[] = {
        {VK_SHIFT, CKB_SHIFT}, {VK_CONTROL, CKB_CONTROL}, {VK_MENU, CKB_ALT}};
    present(keys, table, modifiers);
}

// Where an event may come within one poll: drags, wheel, left, right, middle, move.
int rank(unsigned int code) {
    switch (code) {
    case IM_DRAGX:
    case IM_DRAGY:
        return 0;
    case IM_WHEEL:
        return 1;
    case IM_LBUTTONDOWN:
    case IM_LBUTTONUP:
    case IM_LBUTTONDBLCLK:
        return 2;
    case IM_RBUTTONDOWN:
    case IM_RBUTTONUP:
    case IM_RBUTTONDBLCLK:
        return 3;
    case IM_MBUTTONDOWN:
    case IM_MBUTTONUP:
        return 4;
    case IM_MOUSEMOVE:
        return 5;
    }
    // A code with no place is lower than every rank, so checkSinks reports it when it comes after
    // a ranked event in the poll's own step.
    return -1;
}

std::string describe(const std::vector<Event>& events) {
    std::ostringstream out;
    out << "{";
    for (const Event& e : events)
        out << " " << e.code << "/" << e.value << "/" << e.modifiers;
    out << " }";
    return out.str();
}

// The key buffer takes part in the comparison but is not printed apart from key 0x1E, so two
// readings that differ only in another key print the same text.
std::string describe(const Reading& r) {
    std::ostringstream out;
    out << "{cursor " << r.cursor.x << "," << r.cursor.y << " axes " << r.axes[0] << ","
        << r.axes[1] << "," << r.axes[2] << " shared " << r.shared[0] << "," << r.shared[1] << ","
        << r.shared[2] << " buttons 0x" << std::hex << r.buttons << std::dec << " key 0x1E "
        << r.down << " full end " << r.fullEnd << " precision " << r.precision << " absolute "
        << r.absolute << (r.current ? "" : " no current device") << "}";
    return out.str();
}

} // namespace

bool Reading::operator==(const Reading& o) const {
    return cursor.x == o.cursor.x && cursor.y == o.cursor.y && axes == o.axes &&
           shared == o.shared && buttons == o.buttons && keys == o.keys && down == o.down &&
           fullEnd == o.fullEnd && precision == o.precision && absolute == o.absolute &&
           current == o.current;
}

// Runs inside the device's poll, so the reading shows the device as it is in the middle of a
// delivery. With `device` set, each event gets one reading at the same index, which checkSinks
// relies on.
void EventSink::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    events.push_back({code, value, modifiers});
    if (!device)
        return;
    Reading r;
    r.cursor = *device->GetCursorPos();
    // GetMousePos both fills the caller's record and returns a pointer to a shared one; the two
    // are recorded apart so that each is compared.
    ZORMousePos out{0, 0, 0};
    const ZORMousePos* shared = device->GetMousePos(&out);
    r.axes = {out.x, out.y, out.z};
    r.shared = {shared->x, shared->y, shared->z};
    r.buttons = 0;
    for (int button = 0; button < 8; ++button)
        if (device->IsMSDown(button))
            r.buttons |= 1u << button;
    std::memcpy(r.keys.data(), device->GetKeyStatePtr(), r.keys.size());
    r.down = device->IsDown(0x1E);
    r.fullEnd = device->IsFullEndDoubleButtonDown();
    r.precision = device->GetMousePrecision();
    r.absolute = device->IsMouseAbs();
    r.current = ZORInputDevice::GetDevice();
    readings.push_back(r);
    // The event just stored has index size - 1, so `callAt` 0 makes the call during the first
    // event.
    if (call && events.size() == callAt + 1) {
        // Moved out and cleared before it runs, so an event sent from within the call cannot make
        // it a second time. The explicit null is needed because a moved-from std::function has no
        // specified content.
        const std::function<void()> now = std::move(call);
        call = nullptr;
        now();
    }
}

// One call on a device: made with the log cleared, its platform calls walked by `expect`,
// which gives the result the module's rules make of them.
template <class Call, class Expect>
void CheckedHost::checked(int slot, const char* name, Call call, Expect expect) {
    // An empty slot is passed over silently, so callers that look at the device afterwards must
    // test exists() again.
    if (!exists(slot))
        return;
    // Drops whatever was logged earlier, so the walk sees the calls of this operation alone.
    take();
    const auto result = call(dev(slot));
    LogWalk walk(*this, take());
    // The model is changed here, after the real call has returned; `expect` may therefore read the
    // device, as afterMouseRead does, but must not call anything that takes the log.
    const auto expected = expect(walk);
    walk.end();
    check(result == expected, std::string(name) + " returned " + std::to_string(result));
}

CheckedHost::CheckedHost() {
    zorsim::reset();
    g_leftClock = g_rightClock = Clock{};
    m_other = zorsim::createWindow();
    m_window = zorsim::createWindow(); // in the foreground, with the focus
    m_focus = m_window;
    // Window messages are passed to the first manager only. The procedure holds this host's
    // address, so it must not run once the host is gone.
    zorsim::setWindowProcedure([this](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        m_kbManagers[0].OnWindowMessage(window, msg, wParam, lParam);
    });
    check(ZORInputDevice::GetDevice() == nullptr, "a device is current before any was made");
}

CheckedHost::~CheckedHost() {
    // Devices go before the simulator is reset, since destroying them still releases interfaces on
    // it.
    for (auto& device : m_devices)
        device.reset();
    // TalUtil's places outlive the host; the next one may have its managers elsewhere.
    for (CKBManager& manager : m_kbManagers)
        manager.EndWindowMessageMode();
    zorsim::reset();
}

// Only the first failure is kept, under the step then running; once model and device have parted,
// later ones may merely follow from it.
void CheckedHost::check(bool condition, const std::string& what) {
    if (!condition && m_failure.empty())
        m_failure = m_step + ": " + what;
}

// Spares building a string for each check that passes. The explicit std::string selects the other
// overload; passing `what` on as it is would call this one for ever.
void CheckedHost::check(bool condition, const char* what) {
    if (!condition)
        check(false, std::string(what));
}

// Hands over the log and empties it, so two calls in a row bracket exactly what happened between
// them.
std::vector<Call> CheckedHost::take() {
    std::vector<Call> calls = zorsim::calls();
    zorsim::clearCalls();
    return calls;
}

// Release: the keyboard unacquired and released, then the mouse, then the root.
void CheckedHost::expectReleaseCalls(LogWalk& walk, const DeviceModel& m) {
    // Reads the model without changing it; the callers must clear the three flags or replace the
    // model, or the same releases would be expected twice.
    if (m.keyboard) {
        walk.expect(Op::Unacquire, Target::Keyboard);
        walk.expect(Op::Release, Target::Keyboard);
    }
    if (m.mouse)
        walk.expect(Op::Release, Target::Mouse);
    if (m.root)
        walk.expect(Op::Release, Target::Root);
}

void CheckedHost::construct(int slot) {
    if (exists(slot))
        destroy(slot);
    take();
    m_devices[slot] = std::make_unique<ZORInputDevice>();
    LogWalk walk(*this, take());
    m_models[slot] = DeviceModel{};
    // Taken from the logged answer and then kept: a later setDoubleClickTime reaches this device
    // only when Init asks again.
    m_models[slot].doubleClickTime =
        static_cast<DWORD>(walk.result(Op::GetDoubleClickTime, Target::System));
    walk.end();
    // A newly made device becomes the current one. copyConstruct has no such line, since a copy is
    // expected to leave the current device as it is.
    m_current = m_devices[slot].get();
}

void CheckedHost::copyConstruct(int slot, int from) {
    // Copying a slot onto itself is refused because destroying the slot first would destroy the
    // source.
    if (slot == from || !exists(from))
        return;
    if (exists(slot))
        destroy(slot);
    take();
    m_devices[slot] = std::make_unique<ZORInputDevice>(dev(from));
    LogWalk walk(*this, take());
    const DeviceModel& source = m_models[from];
    // The copy shares the source's interfaces, one more reference on each that is open, and opens
    // none of its own.
    if (source.root)
        walk.expect(Op::AddRef, Target::Root);
    if (source.keyboard)
        walk.expect(Op::AddRef, Target::Keyboard);
    if (source.mouse)
        walk.expect(Op::AddRef, Target::Mouse);
    walk.end();
    // The whole state is carried over, including held buttons and a running chord, so the copy's
    // next poll continues where the source's last one stopped.
    m_models[slot] = source;
    m_models[slot].framed = false; // a new device, which the module's table does not hold
}

void CheckedHost::assign(int slot, int from) {
    if (!exists(slot) || !exists(from))
        return;
    take();
    ZORInputDevice& result = (dev(slot) = dev(from));
    check(&result == &dev(slot), "assignment returns the device assigned to");
    LogWalk walk(*this, take());
    // Self-assignment must make no platform call and change nothing, so the walk is then expected
    // to be empty.
    if (slot != from) {
        const DeviceModel& source = m_models[from];
        const DeviceModel& held = m_models[slot];
        if (source.root)
            walk.expect(Op::AddRef, Target::Root);
        if (source.keyboard)
            walk.expect(Op::AddRef, Target::Keyboard);
        if (source.mouse)
            walk.expect(Op::AddRef, Target::Mouse);
        // The old interfaces go after the new references are taken. Unlike in expectReleaseCalls,
        // no Unacquire comes before the keyboard's release.
        if (held.keyboard)
            walk.expect(Op::Release, Target::Keyboard);
        if (held.mouse)
            walk.expect(Op::Release, Target::Mouse);
        if (held.root)
            walk.expect(Op::Release, Target::Root);
        // Read before the copy below, because `held` refers to the very model that is overwritten.
        const bool framed = held.framed; // the module's table holds the device, not its state
        m_models[slot] = source;
        m_models[slot].framed = framed;
    }
    walk.end();
}

void CheckedHost::destroy(int slot) {
    if (!exists(slot))
        return;
    // Kept only to be compared with m_current; the device behind it no longer exists by then.
    ZORInputDevice* gone = m_devices[slot].get();
    take();
    m_devices[slot].reset();
    LogWalk walk(*this, take());
    expectReleaseCalls(walk, m_models[slot]);
    walk.end();
    m_models[slot] = DeviceModel{};
    // No earlier device takes over: after making slots 0 and 1 and destroying 1, the current
    // device is null although slot 0 still exists.
    if (m_current == gone)
        m_current = nullptr;
}

// Opening one device in Init: create, data format, cooperative level 6, one acquisition.
// The device is held from its creation on, whatever fails after it.
bool CheckedHost::expectOpen(LogWalk& walk, Target target, bool& held) {
    if (!ok(walk.result(Op::CreateDevice, target)))
        return false;
    // Set as soon as creation succeeds, so that after a later failure the next Release or Init is
    // still expected to release this device.
    held = true;
    if (!ok(walk.result(Op::SetDataFormat, target)))
        return false;
    const Call* level = walk.expect(Op::SetCooperativeLevel, target);
    if (!level)
        return false;
    check(level->arg2 == (DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), "devices open at level 6");
    if (!ok(level->result))
        return false;
    // The answer is not looked at: opening, and Init with it, succeeds even when this acquisition
    // is refused.
    walk.expect(Op::Acquire, target);
    return true;
}

void CheckedHost::init(int slot, const InitRequest& request) {
    if (!exists(slot))
        return;
    ZORInputInit record;
    record.hWnd = request.kind == InitRequest::NoWindow ? nullptr : m_window;
    record.hInstance = request.kind == InitRequest::NoInstance ? nullptr : zorsim::instance();
    record.bKeyboard = request.keyboard ? 1 : 0;
    record.bMouse = request.mouse ? 1 : 0;
    record.pSink = request.sink >= 0 ? &m_sinks[static_cast<std::size_t>(request.sink)] : nullptr;
    record.pKBManager = request.kbManager >= 0
                            ? &m_kbManagers[static_cast<std::size_t>(request.kbManager)]
                            : nullptr;
    record.nMousePrecision = request.precision;
    if (request.kind == InitRequest::WrongVersion)
        record.dwVersion = 101;
    take();
    const int result = dev(slot).Init(request.kind == InitRequest::NullRecord ? nullptr : &record);
    LogWalk walk(*this, take());
    DeviceModel& m = m_models[slot];
    // Init lets go of what the device held before it looks at the request, so these calls are
    // expected even for a null record or a wrong version.
    expectReleaseCalls(walk, m);
    m.root = m.keyboard = m.mouse = false;
    const int expected = [&] {
        if (request.kind == InitRequest::NullRecord || request.kind == InitRequest::WrongVersion)
            return -1;
        // Stored before the instance is tested, so an Init that fails later still changes both
        // handles, and IsInit, which follows the window, can answer 1 after such a failure. A null
        // window by itself does not make Init fail.
        m.wnd = record.hWnd;
        m.instance = record.hInstance;
        if (!m.instance)
            return -1;
        m.root = ok(walk.result(Op::DirectInput8Create, Target::Root));
        if (!m.root)
            return -1;
        if (request.keyboard && !expectOpen(walk, Target::Keyboard, m.keyboard))
            return -1;
        // When the mouse fails, the root and an opened keyboard stay held, and the model keeps
        // their flags for the next release.
        if (request.mouse && !expectOpen(walk, Target::Mouse, m.mouse))
            return -1;
        // Reached only when everything asked for is open. A failed Init leaves the earlier sink,
        // manager, precision and double click time in force.
        m.sink = request.sink;
        m.kbManager = request.kbManager;
        m.precision = request.precision;
        m.doubleClickTime = static_cast<DWORD>(walk.result(Op::GetDoubleClickTime, Target::System));
        return 0;
    }();
    walk.end();
    check(result == expected, "Init returned " + std::to_string(result));
}

void CheckedHost::release(int slot) {
    checked(
        slot, "Release", [](ZORInputDevice& d) { return d.Release(); },
        [&](LogWalk& walk) {
            DeviceModel& m = m_models[slot];
            expectReleaseCalls(walk, m);
            // With the flags cleared, a second Release is expected to make no platform call and
            // still return 0. The rest of the model, such as the sink and the held buttons, stays.
            m.root = m.keyboard = m.mouse = false;
            return 0;
        });
}

void CheckedHost::clear(int slot) {
    if (!exists(slot))
        return;
    take();
    check(dev(slot).Clear() == 0, "Clear returned nonzero");
    // Walks a log that must be empty: Clear only wipes the keyboard buffer and makes no platform
    // call. The mouse state and the cursor are left alone.
    LogWalk(*this, take()).end();
    m_models[slot].keys.fill(0);
    checkKeyBuffer(slot);
}

// The keyboard poll's calls and the result they give; the buffer follows the read.
int CheckedHost::keyboardPoll(int slot, LogWalk& walk) {
    DeviceModel& m = m_models[slot];
    // Without a keyboard the buffer keeps its old content and is not zeroed, unlike after a failed
    // read.
    if (!m.keyboard)
        return -1;
    const HRESULT read = walk.result(Op::GetDeviceState, Target::Keyboard);
    if (ok(read)) {
        m.keys = m_scan;
        // The taps of the manager's sticky keys, in the mode.
        if (m.kbManager >= 0) {
            ManagerModel& k = m_managerModels[static_cast<std::size_t>(m.kbManager)];
            if (k.window)
                k.keys.addTaps(m.keys);
        }
        return 0;
    }
    // A failed read empties the buffer, so keys held before it do not stay down.
    m.keys.fill(0);
    // Lost or unacquired input brings two Acquire calls, other errors one. The result comes from
    // the last: after DIERR_INPUTLOST a refused first and a granted second give 0, though the
    // buffer is empty until the next poll.
    if (read == DIERR_INPUTLOST || read == DIERR_NOTACQUIRED)
        walk.expect(Op::Acquire, Target::Keyboard);
    return ok(walk.result(Op::Acquire, Target::Keyboard)) ? 0 : -1;
}

long CheckedHost::mousePoll(int slot, LogWalk& walk) {
    // Without a mouse the buffer is left untouched. Otherwise the read's own HRESULT is the
    // result, and a failed read is not followed by an Acquire as it is for the keyboard.
    if (!m_models[slot].mouse)
        return E_FAIL;
    const HRESULT read = walk.result(Op::GetDeviceState, Target::Mouse);
    afterMouseRead(slot, ok(read));
    return read;
}

// A good read fills the buffer with what the mouse reports (its buttons as the desktop has
// them); a failed one leaves it all zero.
void CheckedHost::afterMouseRead(int slot, bool good) {
    DeviceModel& m = m_models[slot];
    m.mouseState = DIMOUSESTATE2{};
    if (!good)
        return;
    ZORMousePos axes{0, 0, 0};
    // moveMouse and turnWheel keep no copy in the host, so the axes are read back from the device;
    // later checks hold its other getters and the sinks' readings to this value.
    dev(slot).GetMousePos(&axes);
    m.mouseState.lX = axes.x;
    m.mouseState.lY = axes.y;
    m.mouseState.lZ = axes.z;
    std::memcpy(m.mouseState.rgbButtons, m_buttons.data(), sizeof m.mouseState.rgbButtons);
}

void CheckedHost::gainKeyboard(int slot) {
    checked(
        slot, "GainKeyBoardState", [](ZORInputDevice& d) { return d.GainKeyBoardState(); },
        [&](LogWalk& walk) { return keyboardPoll(slot, walk); });
    // checked() does nothing for an empty slot, and the buffer check would then have no device to
    // read.
    if (exists(slot))
        checkKeyBuffer(slot);
}

void CheckedHost::gainMouse(int slot) {
    checked(
        slot, "GainMouseState", [](ZORInputDevice& d) { return d.GainMouseState(); },
        [&](LogWalk& walk) { return mousePoll(slot, walk); });
    if (exists(slot))
        checkMouseBuffer(slot);
}

void CheckedHost::gainInput(int slot) {
    checked(
        slot, "GainInputState", [](ZORInputDevice& d) { return d.GainInputState(); },
        [&](LogWalk& walk) {
            // The keyboard's result is dropped and the mouse's alone is returned, so a device
            // opened without a mouse answers E_FAIL even when its keys were read.
            keyboardPoll(slot, walk);
            return static_cast<int>(mousePoll(slot, walk));
        });
    if (exists(slot)) {
        checkKeyBuffer(slot);
        checkMouseBuffer(slot);
    }
}

void CheckedHost::mouseAcquire(int slot) {
    checked(
        slot, "MouseAcquire", [](ZORInputDevice& d) { return d.MouseAcquire(); },
        [&](LogWalk& walk) {
            return m_models[slot].mouse ? walk.result(Op::Acquire, Target::Mouse) : E_FAIL;
        });
}

void CheckedHost::mouseUnacquire(int slot) {
    checked(
        slot, "MouseUnAcquire", [](ZORInputDevice& d) { return d.MouseUnAcquire(); },
        [&](LogWalk& walk) {
            // With no mouse, giving it up answers S_FALSE, which ok() takes for success, whereas
            // mouseAcquire answers E_FAIL.
            return m_models[slot].mouse ? walk.result(Op::Unacquire, Target::Mouse) : S_FALSE;
        });
}

void CheckedHost::keyAcquire(int slot) {
    if (!exists(slot))
        return;
    take();
    dev(slot).KeyAcquire();
    LogWalk walk(*this, take());
    if (m_models[slot].keyboard)
        walk.expect(Op::Acquire, Target::Keyboard);
    walk.end();
}

void CheckedHost::keyUnacquire(int slot) {
    if (!exists(slot))
        return;
    take();
    dev(slot).KeyUnAcquire();
    LogWalk walk(*this, take());
    if (m_models[slot].keyboard)
        walk.expect(Op::Unacquire, Target::Keyboard);
    walk.end();
}

// A level is set when the device is open and the platform accepts it, with these flags.
bool CheckedHost::expectLevel(LogWalk& walk, bool open, Target target, unsigned long flags) {
    if (!open)
        return false;
    const Call* level = walk.expect(Op::SetCooperativeLevel, target);
    // `level` is null when the walk has no such call to give; the flags are then not compared, and
    // the expected answer is false.
    check(!level || level->arg2 == flags, "the level asked for");
    return level && ok(level->result);
}

void CheckedHost::setKeyboardLevel(int slot, unsigned long flags) {
    checked(
        slot, "SetKeyboardLevel", [&](ZORInputDevice& d) { return d.SetKeyboardLevel(flags); },
        [&](LogWalk& walk) {
            return expectLevel(walk, m_models[slot].keyboard, Target::Keyboard, flags);
        });
}

void CheckedHost::setMouseLevel(int slot, unsigned long flags) {
    checked(
        slot, "SetMouseLevel", [&](ZORInputDevice& d) { return d.SetMouseLevel(flags); },
        [&](LogWalk& walk) {
            return expectLevel(walk, m_models[slot].mouse, Target::Mouse, flags);
        });
}

// Unacquire, the axis mode, and acquisition again only when the mode was set.
void CheckedHost::setMouseMode(int slot, bool absolute) {
    checked(
        slot, "SetMouseMode", [&](ZORInputDevice& d) { return d.SetMouseMode(absolute); },
        [&](LogWalk& walk) { return expectMouseMode(walk, slot, absolute); });
}

bool CheckedHost::expectMouseMode(LogWalk& walk, int slot, bool absolute) {
    DeviceModel& m = m_models[slot];
    if (!m.mouse)
        return false;
    // Recorded before the platform answers: IsMouseAbs reports the mode last asked for, even if
    // SetProperty refuses it. Without a mouse the flag does not change.
    m.absolute = absolute;
    walk.expect(Op::Unacquire, Target::Mouse);
    const Call* mode = walk.expect(Op::SetProperty, Target::Mouse);
    check(!mode || (mode->arg1 == 1 && mode->arg2 == (absolute ? 0u : 1u)), "axis mode asked");
    const bool set = mode && ok(mode->result);
    // A refused mode leaves the mouse unacquired, as no second Acquire follows.
    if (set)
        walk.expect(Op::Acquire, Target::Mouse);
    return set;
}

void CheckedHost::setPrecision(int slot, int precision) {
    if (!exists(slot))
        return;
    dev(slot).SetMousePrecision(precision);
    m_models[slot].precision = precision;
}

void CheckedHost::stopMouse(int slot) {
    if (!exists(slot))
        return;
    dev(slot).stopmouseAcquire();
    // Polls still acquire and read the mouse while this is set; they are only expected to
    // unacquire it again after the read.
    m_models[slot].stopAcquire = true;
}

void CheckedHost::resumeMouse(int slot) {
    if (!exists(slot))
        return;
    dev(slot).resumemouseAcquire();
    m_models[slot].stopAcquire = false;
}

void CheckedHost::dealMouse(int slot) {
    if (!exists(slot))
        return;
    take();
    // Every sink is prepared, not just the one the device reports to, so that an event sent to a
    // wrong one is recorded as well.
    for (EventSink& sink : m_sinks) {
        sink.events.clear();
        sink.readings.clear();
        sink.device = &dev(slot);
    }
    // The sink's call is made with the poll's calls so far set aside, and its own kept apart.
    std::vector<Call> before;
    DeviceModel& m = m_models[slot];
    if (m_sinkCall.armed && m.sink >= 0) {
        EventSink& sink = m_sinks[static_cast<std::size_t>(m.sink)];
        sink.callAt = m_sinkCall.atEvent;
        sink.call = [this, slot, &before] {
            before = take();
            m_sinkCall.result = makeSinkCall(dev(slot));
            m_sinkCall.log = take();
            m_sinkCall.made = true;
        };
    }
    const long result = dev(slot).DealMouse();
    std::vector<Call> calls = take();
    // Puts the poll's calls back in one sequence without those of the sink's call, which
    // afterEvent walks apart from `m_sinkCall.log`.
    calls.insert(calls.begin(), before.begin(), before.end());
    LogWalk walk(*this, std::move(calls));
    // With no sink the poll must return 1 and do nothing: no mouse read, no cursor query, no
    // event. A call armed for the sink is dropped, as there is no event to make it in.
    if (m.sink < 0) {
        m_sinkCall = {};
        walk.end();
        check(result == 1, "DealMouse without a sink returned " + std::to_string(result));
        checkSinks(-1, {});
        return;
    }
    // Saved because expectPollCursor overwrites the model's cursor, and the motion is measured
    // from the earlier place.
    const POINT old = m.cursor;
    // After a poll made from the manager's messages the manager is asked first; with the
    // setting still on the poll reads no mouse and takes the cursor from the messages.
    const bool framed = m.kbManager >= 0 && m.framed;
    ManagerModel* const manager =
        m.kbManager >= 0 ? &m_managerModels[static_cast<std::size_t>(m.kbManager)] : nullptr;
    // `framed` still tells of the previous poll, so the first poll after the setting goes on reads
    // the mouse as before and sets `framed` below; the messages replace the read from the second
    // poll on.
    const bool fromMessages = framed && manager->window && manager->frame.on;
    if (!fromMessages && m.mouse) {
        walk.expect(Op::Acquire, Target::Mouse);
        const HRESULT read = walk.result(Op::GetDeviceState, Target::Mouse);
        // Expected whether or not the read succeeded.
        if (m.stopAcquire)
            walk.expect(Op::Unacquire, Target::Mouse);
        afterMouseRead(slot, ok(read));
    }
    expectPollCursor(slot, walk, fromMessages);
    if (manager)
        m.framed = manager->window && manager->frame.on;
    Delivery expected;
    POINT from = old;
    // Without a manager this stays zero, so the poll's own step sees no button or modifier held.
    std::array<BYTE, 256> keys{};
    if (manager) {
        // The own step starts where the last transition happened, so motion already delivered with
        // the transitions is not sent twice.
        from = modelTransitions(slot, old, framed, walk, expected);
        expected.ownStep = expected.events.size();
        expectRefresh(slot, walk, keys);
    }
    // After a framed poll the wheel's turns come with the transitions, so the own step gets 0,
    // even in a poll that reads the mouse again because the setting went off; otherwise one turn
    // could be counted twice.
    modelStep(
        slot,
        {from, m.cursor, keys.data(), IM_WHEEL, framed ? 0 : m.mouseState.lZ, nullptr, 0, 0, 0},
        walk, expected);
    walk.end();
    check(result == 0, "DealMouse returned " + std::to_string(result));
    // afterEvent disarms the call when the model reaches its event. Made and still armed therefore
    // means the device sent an event the model does not have.
    check(!m_sinkCall.made || !m_sinkCall.armed, "the sink called back during an extra event");
    m_sinkCall = {};
    checkSinks(m.sink, expected);
    const POINT* at = dev(slot).GetCursorPos();
    check(at->x == m.cursor.x && at->y == m.cursor.y, "cursor after DealMouse");
    checkMouseBuffer(slot);
}

// The poll's cursor: GetCursorPos's, but for a poll made from the messages that know it.
void CheckedHost::expectPollCursor(int slot, LogWalk& walk, bool fromMessages) {
    DeviceModel& m = m_models[slot];
    // frameCursor is asked only for a poll from the messages; when it has no position the poll
    // falls back on GetCursorPos.
    if (fromMessages &&
        frameCursor(walk, m_managerModels[static_cast<std::size_t>(m.kbManager)], m.cursor))
        return;
    const Call* cursor = walk.expect(Op::GetCursorPos, Target::System);
    // A failed query leaves the cursor where the last poll had it, so no motion results.
    if (cursor && cursor->result)
        m.cursor = m_cursor;
}

// The keyboard manager's Refresh: the thread's keys (none when the read fails, the last copy
// of a frame made from the messages while they cannot have changed), then the capture given
// back once every button it was held for is up, and the buttons of the mode.
void CheckedHost::expectRefresh(int slot, LogWalk& walk, std::array<BYTE, 256>& keys) {
    ManagerModel& k = m_managerModels[static_cast<std::size_t>(m_models[slot].kbManager)];
    if (k.window && keysUnchanged(walk, k)) {
        keys = k.frame.keys;
    } else {
        const Call* state = walk.expect(Op::GetKeyboardState, Target::System);
        const bool copied = state && state->result;
        // On a failed read `keys` stays as the caller passed it, which is all zero.
        if (copied)
            keys = m_vk;
        if (k.window && k.frame.on) {
            // Also cleared after a failed read; `keysRead` records that failure, and the older
            // copy of the keys stays in place.
            k.frame.keysStale = false;
            k.frame.keysRead = copied;
            if (copied)
                k.frame.keys = keys;
        }
    }
    if (k.window) {
        if (k.captured && !(k.buttons & reportedButtons(k.extras)))
            expectCaptureGivenBack(walk, k, {m_ticks, m_cursor});
        // Done after the copy in `frame.keys` was saved, so that copy holds the thread's keys as
        // read, and the manager's buttons are laid over it afresh in each poll.
        presentButtons(keys, k.buttons);
    }
    // Kept for the next poll, whose first transition takes the modifiers of the motion before it
    // from this array.
    k.array = keys;
}

// What a sink reading the device during a delivery must see: the state this poll has given
// it so far, the chord flag as it is at that moment.
Reading CheckedHost::expectedReading(int slot, bool chord) const {
    const DeviceModel& m = m_models[slot];
    Reading r;
    r.cursor = m.cursor;
    r.axes = r.shared = {m.mouseState.lX, m.mouseState.lY, m.mouseState.lZ};
    r.buttons = 0;
    for (int button = 0; button < 8; ++button)
        if (m.mouseState.rgbButtons[button] & 0x80)
            r.buttons |= 1u << button;
    std::memcpy(r.keys.data(), m.keys.data(), r.keys.size());
    // The masked bit itself, 0x80 or 0, since IsDown is held to that value and not to 1.
    r.down = m.keys[0x1E] & 0x80;
    // The getter answers the opposite of the chord: 1 while none is running.
    r.fullEnd = chord ? 0 : 1;
    r.precision = m.precision;
    r.absolute = m.absolute ? 1 : 0;
    r.current = m_current;
    return r;
}

// One event the model sends, with what the sink reads during it; then the sink's call, if it
// is made during that event.
void CheckedHost::expectEvent(int slot, const Event& event, Delivery& delivery) {
    delivery.events.push_back(event);
    // Taken before afterEvent applies the sink's call, because OnInputMessage too reads the device
    // first and makes its call afterwards.
    delivery.readings.push_back(expectedReading(slot, m_models[slot].chord));
    afterEvent(slot, delivery);
}

// The transitions a message-fed manager has waiting, oldest first, each after the motion that
// led to it, with the array as the step before left it: a drag while it drags, else a move
// past the threshold. No platform call: a release is timed by its message. Returns where the
// last one happened.
POINT CheckedHost::modelTransitions(int slot, POINT from, bool turns, LogWalk& walk,
                                    Delivery& delivery) {
    DeviceModel& m = m_models[slot];
    ManagerModel& k = m_managerModels[static_cast<std::size_t>(m.kbManager)];
    const bool extras = k.extras;
    for (; !k.waiting.empty(); k.waiting.pop_front(), ++k.taken) {
        modelKeyEvents(slot, k, false, delivery);
        const CKBTransition t = k.waiting.front().transition;
        // Turns count only after a framed poll; otherwise the wheel's motion is taken from the
        // mouse read in the poll's own step.
        const int turn = turns ? k.waiting.front().turn : 0;
        if (from.x != t.pt.x || from.y != t.pt.y) {
            // Read before this transition changes the array, so motion up to a release still
            // belongs to the drag: with the middle button held and let go at a new place, the two
            // drag events precede IM_MBUTTONUP.
            const unsigned int modifiers = modifiersOf(k.array.data());
            auto send = [&](unsigned int code, int value) {
                expectEvent(slot, {code, value, modifiers}, delivery);
            };
            if (dragging(modifiers)) {
                send(IM_DRAGX, delta(from.x, t.pt.x));
                send(IM_DRAGY, delta(from.y, t.pt.y));
            } else if (movedPast(from, t.pt, m.precision)) {
                send(IM_MOUSEMOVE, packed(t.pt));
            }
            // Advanced even when no move was sent, so small hops do not add up: with a precision
            // of 2, two hops of 2 by 2 send nothing.
            from = t.pt;
        }
        presentButtons(k.array, t.buttons);
        presentModifiers(k.array, t.modifiers);
        // From and to are the same point because the motion went out above. A transition during a
        // drag still sends both drag events, with value 0.
        modelStep(slot,
                  {t.pt, t.pt, k.array.data(), IM_HWHEEL, extras ? t.hwheel : 0, &t.time,
                   static_cast<unsigned char>(extras ? t.pressed : 0),
                   static_cast<unsigned char>(extras ? t.released : 0), turn},
                  walk, delivery);
    }
    modelKeyEvents(slot, k, true, delivery);
    return from;
}

// The events of one step of a poll, its own or a transition's, as a poll of 1.0 at `s.to`
// after one at `s.from` makes them, with the tick readings of its releases; a transition also
// brings the extra buttons' presses and releases, and when it ends a chord, the left and right
// edges once more.
void CheckedHost::modelStep(int slot, const Step& s, LogWalk& walk, Delivery& delivery) {
    DeviceModel& m = m_models[slot];
    const int position = packed(s.to);
    const unsigned int modifiers = modifiersOf(s.keys);
    auto send = [&](unsigned int code, int value) {
        expectEvent(slot, {code, value, modifiers}, delivery);
    };
    // Decided before any of the step's events, whatever a sink then sets.
    const bool moved = movedPast(s.from, s.to, m.precision);
    const bool left = down(s.keys, VK_LBUTTON), right = down(s.keys, VK_RBUTTON);
    const bool middle = down(s.keys, VK_MBUTTON);
    // Cleared by a drag or a wheel turn, which suppress the closing move. Clicks do not clear it,
    // so a button event and a move can come from one step.
    bool quiet = true;
    if (dragging(modifiers)) {
        quiet = false;
        send(IM_DRAGX, delta(s.from.x, s.to.x));
        send(IM_DRAGY, delta(s.from.y, s.to.y));
    }
    if (s.turn != 0) {
        quiet = false;
        send(IM_WHEEL, s.turn);
    }
    if (s.wheel != 0) {
        quiet = false;
        send(s.wheelCode, s.wheel);
    }
    auto releaseTime = [&] {
        // A transition carries its own time and makes no platform call; a release in the poll's
        // own step expects one GetTickCount each.
        if (s.messageTime)
            return *s.messageTime;
        const Call* c = walk.expect(Op::GetTickCount, Target::System);
        check(!c || static_cast<DWORD>(c->result) == m_ticks,
              "GetTickCount answered the desktop's");
        return m_ticks;
    };
    auto release = [&](Clock& clock, unsigned int up, unsigned int doubleClick) {
        const DWORD now = releaseTime();
        // Starting the clock at `now` keeps the first release from being a double click, since the
        // two times are then equal.
        if (!clock.started) {
            clock.last = now;
            clock.started = true;
        }
        // With a limit of 500, releases at 1000 and 1300 make a double click, and a third at 1600
        // makes another, as `last` moves each time. Two releases on the same tick make none. The
        // unsigned difference holds across the counter's wrap: from 0xFFFFFFF0 to 0x10 is 32.
        const bool isDouble = now != clock.last && now - clock.last < m.doubleClickTime;
        clock.last = now;
        send(up, position);
        if (isDouble)
            send(doubleClick, position);
    };
    // Compares the keys with the buttons last reported, so a change is sent once. It can be
    // skipped during a chord and run later, because m.left and m.right keep what the sink was
    // told.
    auto clicks = [&] {
        if (left) {
            if (!m.left)
                send(IM_LBUTTONDOWN, position);
            m.left = true;
        } else if (m.left) {
            release(g_leftClock, IM_LBUTTONUP, IM_LBUTTONDBLCLK);
            m.left = false;
        }
        if (right) {
            if (!m.right)
                send(IM_RBUTTONDOWN, position);
            m.right = true;
        } else if (m.right) {
            release(g_rightClock, IM_RBUTTONUP, IM_RBUTTONDBLCLK);
            m.right = false;
        }
    };
    // The flag changes after the drag and wheel events and before the clicks, and the expected
    // readings show it at exactly that point.
    const bool chordHeld = m.chord;
    if (left && right)
        m.chord = true;
    // Trace: left down sends IM_LBUTTONDOWN; right joining starts the chord and sends no click;
    // letting one go sends none either. When both are up the chord ends, still without a click,
    // and only the next poll sends IM_LBUTTONUP, because m.left is still set.
    if (!m.chord)
        clicks();
    else if (!left && !right)
        m.chord = false;
    // The middle button is not held back by a chord.
    if (middle && !m.middle) {
        m.middle = true;
        send(IM_MBUTTONDOWN, position);
    } else if (!middle && m.middle) {
        send(IM_MBUTTONUP, position);
        m.middle = false;
    }
    // One event at most for each extra button: with both bits set the press is sent and the
    // release is not.
    for (const ExtraButton& x : kExtraButtons)
        if (s.pressed & x.bit)
            send(x.down, position);
        else if (s.released & x.bit)
            send(x.up, position);
    if (quiet && moved)
        send(IM_MOUSEMOVE, position);
    // A transition that ends the chord sends, last, the release a poll after it would.
    if (s.messageTime && chordHeld && !m.chord)
        clicks();
}

// Arms one call for the next dealMouse, replacing a pending one. `value` is the precision, or
// nonzero for absolute axes; Clear and Release ignore it.
void CheckedHost::callFromSink(SinkCall call, std::size_t atEvent, int value) {
    m_sinkCall = {};
    m_sinkCall.armed = true;
    m_sinkCall.call = call;
    m_sinkCall.atEvent = atEvent;
    m_sinkCall.value = value;
}

void CheckedHost::afterEvent(int slot, const Delivery& delivery) {
    // Runs while the model replays the poll, after DealMouse has returned. The call's effect
    // enters the model between the same two events as in the device, so later readings already
    // show it.
    if (!m_sinkCall.armed || delivery.events.size() != m_sinkCall.atEvent + 1)
        return;
    m_sinkCall.armed = false;
    if (!m_sinkCall.made) {
        check(false, "the sink's call was not made during its event");
        return;
    }
    LogWalk walk(*this, m_sinkCall.log);
    const long expected = expectSinkCall(slot, walk);
    walk.end();
    check(m_sinkCall.result == expected,
          "the sink's call returned " + std::to_string(m_sinkCall.result));
}

long CheckedHost::makeSinkCall(ZORInputDevice& device) const {
    switch (m_sinkCall.call) {
    case SinkCall::Precision:
        device.SetMousePrecision(m_sinkCall.value);
        return 0;
    case SinkCall::AxisMode:
        return device.SetMouseMode(m_sinkCall.value != 0);
    case SinkCall::Clear:
        return device.Clear();
    case SinkCall::Release:
        return device.Release();
    }
    return -1;
}

// What the sink's call must do to the device, as the same call made between polls does.
long CheckedHost::expectSinkCall(int slot, LogWalk& walk) {
    // Changes the model in the middle of the replay, so the rest of the poll is predicted for the
    // changed device; a new precision, for example, applies from the next step on.
    DeviceModel& m = m_models[slot];
    switch (m_sinkCall.call) {
    case SinkCall::Precision:
        m.precision = m_sinkCall.value;
        return 0;
    case SinkCall::AxisMode:
        return expectMouseMode(walk, slot, m_sinkCall.value != 0);
    case SinkCall::Clear:
        m.keys.fill(0);
        return 0;
    case SinkCall::Release:
        expectReleaseCalls(walk, m);
        m.root = m.keyboard = m.mouse = false;
        return 0;
    }
    return -1;
}

// The expected sink received exactly the model's events, those of the call's own step in an
// order the rules allow, and read what the model says during each; the other sinks received
// nothing.
void CheckedHost::checkSinks(int expectedSink, const Delivery& expected) {
    // With -1 no index matches, so every sink must have stayed silent.
    for (int i = 0; i < kSinks; ++i) {
        EventSink& sink = m_sinks[static_cast<std::size_t>(i)];
        const std::vector<Event>& got = sink.events;
        if (i == expectedSink) {
            if (got != expected.events)
                check(false, "events " + describe(got) + ", expected " + describe(expected.events));
            // Limited to what arrived, so that a delivery cut short does not index past the end.
            const std::size_t own = std::min(expected.ownStep, got.size());
            // Seven is reached when the middle button goes down as left gives way to right: two
            // drags, one wheel, left up and its double click, right down, middle down. Left and
            // right cannot both be released in one step, since holding both makes a chord.
            check(got.size() - own <= 7, "more than seven events in one step");
            // Events from transitions are left out, because each transition starts the order anew.
            for (std::size_t e = own + 1; e < got.size(); ++e)
                check(rank(got[e - 1].code) <= rank(got[e].code), "events out of order");
            for (std::size_t e = 0; e < got.size() && e < expected.events.size(); ++e)
                if (!(sink.readings[e] == expected.readings[e]))
                    check(false, "the device read during event " + std::to_string(got[e].code) +
                                     ": " + describe(sink.readings[e]) + ", expected " +
                                     describe(expected.readings[e]));
        } else {
            check(got.empty(), "events for a sink the device does not report to");
        }
        sink.events.clear();
        sink.readings.clear();
        // Outside a poll a sink then records a stray event without reading a device that may be
        // gone by that time.
        sink.device = nullptr;
    }
}

void CheckedHost::checkKeyBuffer(int slot) {
    const ZORInputDevice& d = dev(slot);
    const DeviceModel& m = m_models[slot];
    check(std::memcmp(d.GetKeyStatePtr(), m.keys.data(), m.keys.size()) == 0, "keyboard buffer");
    for (int code : {0x01, 0x1E, 0x2A, 0xFF})
        check(d.IsDown(static_cast<unsigned char>(code)) == (m.keys[code] & 0x80), "IsDown");
    unsigned char pair[] = {0x1E, 0x2A};
    // IsKeyDown answers 1 only when both keys of the list are down, and so also 1 for an empty
    // list.
    const bool both = (m.keys[0x1E] & 0x80) && (m.keys[0x2A] & 0x80);
    check(d.IsKeyDown(pair, 2) == (both ? 1 : 0), "IsKeyDown of two keys");
    check(d.IsKeyDown(nullptr, 0) == 1, "IsKeyDown of no keys");
}

void CheckedHost::checkMouseBuffer(int slot) {
    const ZORInputDevice& d = dev(slot);
    const DIMOUSESTATE2& s = m_models[slot].mouseState;
    ZORMousePos out{0, 0, 0};
    const ZORMousePos* shared = d.GetMousePos(&out);
    // The caller's record and the shared one must both match.
    check(out.x == s.lX && out.y == s.lY && out.z == s.lZ, "mouse axes");
    check(shared->x == s.lX && shared->y == s.lY && shared->z == s.lZ, "shared mouse record");
    for (int button = 0; button < 8; ++button)
        check(d.IsMSDown(button) == (s.rgbButtons[button] & 0x80), "mouse button");
    check(d.IsMSDown(8) == 0 && d.IsMSDown(-1) == 0, "mouse button out of range");
}

void CheckedHost::checkAccessors() {
    // Emptied here and walked as empty at the end, so the getters and the managers' checks in
    // between must not reach the platform.
    take();
    for (int slot = 0; slot < kSlots; ++slot) {
        if (!exists(slot))
            continue;
        const ZORInputDevice& d = dev(slot);
        const DeviceModel& m = m_models[slot];
        check(d.IsInit() == (m.wnd ? 1 : 0), "IsInit");
        check(d.GetWnd() == m.wnd && d.GetInstance() == m.instance, "stored handles");
        check(d.IsMouseAbs() == (m.absolute ? 1 : 0), "IsMouseAbs");
        check(d.GetMousePrecision() == m.precision, "GetMousePrecision");
        check(d.IsFullEndDoubleButtonDown() == (m.chord ? 0 : 1), "IsFullEndDoubleButtonDown");
        check(d.GetCursorPos()->x == m.cursor.x && d.GetCursorPos()->y == m.cursor.y,
              "GetCursorPos");
        checkKeyBuffer(slot);
        checkMouseBuffer(slot);
    }
    check(ZORInputDevice::GetDevice() == m_current, "GetDevice");
    checkManagers();
    LogWalk(*this, take()).end();
}

void CheckedHost::finish() {
    // Every slot is emptied first, since the counts below can be zero only when each reference
    // taken by opening, copying or assigning has been given back.
    for (int slot = 0; slot < kSlots; ++slot)
        destroy(slot);
    check(zorsim::liveInterfaces() == 0, "interfaces live once the devices are gone");
    check(zorsim::auditFaults() == 0, "calls on released interfaces");
    check(ZORInputDevice::GetDevice() == nullptr, "GetDevice after every device is gone");
}

void CheckedHost::setCursor(LONG x, LONG y) {
    // Written twice on purpose: the simulator's copy is what the device reads, this one is what
    // the model expects. If one were left out, the next poll would look like a fault of the
    // device.
    m_cursor = POINT{x, y};
    zorsim::setCursorPos(x, y);
}

void CheckedHost::setVirtualKey(BYTE vk, BYTE value) {
    m_vk[vk] = value;
    zorsim::setVirtualKey(vk, value);
}

void CheckedHost::setScanKey(BYTE code, bool isDown) {
    m_scan[code] = isDown ? 0x80 : 0;
    zorsim::setScanKey(code, isDown);
}

void CheckedHost::turnWheel(LONG dz) {
    zorsim::turnWheel(dz);
}

void CheckedHost::moveMouse(LONG dx, LONG dy) {
    zorsim::moveMouse(dx, dy);
}

void CheckedHost::setMouseButton(int button, bool isDown) {
    // Tested before the index is used; a button out of range changes neither copy.
    if (button < 0 || button >= 8)
        return;
    m_buttons[static_cast<std::size_t>(button)] = isDown ? 0x80 : 0;
    zorsim::setMouseButton(button, isDown);
}

void CheckedHost::advanceTicks(DWORD ticks) {
    // Must keep step with the simulator's clock, because modelStep compares each GetTickCount
    // answer with it.
    m_ticks += ticks;
    zorsim::advanceTicks(ticks);
}

void CheckedHost::setDoubleClickTime(UINT ms) {
    // No copy is kept here: the model learns the time from the logged answer when a device is made
    // or initialised.
    zorsim::setDoubleClickTime(ms);
}

void CheckedHost::setForeground(bool ours) {
    zorsim::setForeground(ours ? m_window : nullptr);
    // Null stands for neither of the host's windows having the focus.
    m_focus = ours ? m_window : nullptr;
}

} // namespace zorcheck
