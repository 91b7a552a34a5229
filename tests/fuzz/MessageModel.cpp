#include "MessageModel.h"

#include "FeedRules.h"

#include <cstring>

namespace msgmodel {

using zorcheck::buttonMessage;
using zorcheck::pointOf;
using zorcheck::signedWord;

namespace {

// Copying the bytes keeps the bit pattern, so 0xFFFFFFFF becomes -1 without depending on how an
// out-of-range conversion behaves.
int asInt(std::uint32_t bits) {
    int value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The drag delta between two coordinates, wrapped to 32 bits.
int wrapped(LONG from, LONG to) {
    return asInt(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

// A move: both axes by more than the threshold.
bool movedPast(POINT from, POINT to, int threshold) {
    // Widening to 64 bits first keeps the difference and its absolute value from overflowing. The
    // test is strict: with threshold 2, a move of (3, 3) passes and (100, 2) does not. A negative
    // threshold passes even with no movement.
    return std::llabs(std::int64_t{to.x} - from.x) > threshold &&
           std::llabs(std::int64_t{to.y} - from.y) > threshold;
}

bool dragging(unsigned int modifiers) {
    return (modifiers & IMF_MBUTTON) ||
           (modifiers & (IMF_LBUTTON | IMF_RBUTTON)) == (IMF_LBUTTON | IMF_RBUTTON);
}

unsigned int buttonBits(unsigned char buttons) {
    return ((buttons & CKB_LBUTTON) ? IMF_LBUTTON : 0u) |
           ((buttons & CKB_RBUTTON) ? IMF_RBUTTON : 0u) |
           ((buttons & CKB_MBUTTON) ? IMF_MBUTTON : 0u);
}

unsigned int modifierBits(unsigned char keys) {
    return ((keys & CKB_SHIFT) ? IMF_SHIFT : 0u) | ((keys & CKB_CONTROL) ? IMF_CONTROL : 0u) |
           ((keys & CKB_ALT) ? IMF_ALT : 0u);
}

const std::array<BYTE, 256> kNoKeys{};

} // namespace

// The mask keeps the sign bits of a negative x out of the y half: (-1, 2) packs to 0x0002FFFF.
// Coordinates that need more than 16 bits lose their upper part.
int packed(POINT p) {
    return asInt(static_cast<std::uint32_t>(p.y) << 16 |
                 (static_cast<std::uint32_t>(p.x) & 0xFFFF));
}

Model::Model(bool mouse, int precision, DWORD doubleClickTime, DWORD releasedAt, POINT cursor)
    : m_cursor(cursor), m_mouse(mouse), m_precision(precision), m_doubleClickTime(doubleClickTime),
      m_seen(cursor), m_leftClock{releasedAt}, m_rightClock{releasedAt} {}

void Model::setClientOrigin(HWND window, POINT at) {
    for (auto& entry : m_origins)
        if (entry.first == window) {
            entry.second = at;
            return;
        }
    m_origins.emplace_back(window, at);
}

POINT Model::origin(HWND window) const {
    for (const auto& entry : m_origins)
        if (entry.first == window)
            return entry.second;
    return {0, 0};
}

// GetKeyState: a key is down while bit 0x80 of its byte is set.
unsigned char Model::modifierKeys() const {
    return static_cast<unsigned char>(((m_keys[VK_SHIFT] & 0x80) ? CKB_SHIFT : 0) |
                                      ((m_keys[VK_CONTROL] & 0x80) ? CKB_CONTROL : 0) |
                                      ((m_keys[VK_MENU] & 0x80) ? CKB_ALT : 0));
}

bool Model::makesTransition(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) const {
    const HWND fed = m_window ? m_window : (msg == WM_NCDESTROY ? nullptr : window);
    if (!window || window != fed)
        return false;
    unsigned char buttons = 0;
    bool press = false;
    const unsigned char reported = zorcheck::reportedButtons(m_extras);
    if (buttonMessage(msg, wParam, buttons, press))
        return ((press ? buttons & ~m_buttons : buttons & m_buttons) & reported) != 0;
    if (msg == WM_MOUSEHWHEEL)
        return m_extras && signedWord(wParam, 16) != 0;
    if (msg == WM_MOUSEWHEEL)
        return m_frame.on && signedWord(wParam, 16) != 0;
    return zorcheck::losesInput(msg, wParam, lParam, fed) && (m_buttons & reported);
}

// A button message's place is turned into the screen's; in a frame made from the messages, a
// move's too, and the first place after a leaving asks for the next one.
bool Model::placesOnScreen(HWND window, UINT msg) const {
    const HWND fed = m_window ? m_window : window;
    unsigned char buttons = 0;
    bool press = false;
    return window && window == fed &&
           (buttonMessage(msg, 0, buttons, press) || (msg == WM_MOUSEMOVE && m_frame.on));
}

bool Model::asksForLeaving(HWND window, UINT msg) const {
    return m_frame.on && !m_frame.tracking && placesOnScreen(window, msg);
}

void Model::message(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, Stamp stamp,
                    bool screenFails, bool trackFails, const std::optional<NextKey>& next) {
    if (!m_window) {
        if (!window || msg == WM_NCDESTROY)
            return;
        m_window = window;
    }
    if (window != m_window) {
        if (m_frame.on && zorcheck::changesKeyState(msg))
            m_frame.keysStale = true;
        return;
    }
    const Stamp outer = m_stamp;
    m_stamp = stamp;
    if (m_frame.on)
        frameMessage(msg, lParam, stamp, screenFails, trackFails);
    const unsigned next_ = m_taken + static_cast<unsigned>(m_queue.size());
    if (m_keyModel.message(msg, wParam, lParam, stamp.time, modifierKeys(), next, next_)) {
        m_stamp = outer;
        return;
    }
    if ((msg == WM_KILLFOCUS || (msg == WM_ACTIVATEAPP && !wParam)) && m_keyModel.anyDown())
        m_keyModel.loseFocus(stamp.time, modifierKeys(), next_);
    unsigned char buttons = 0;
    bool press = false;
    if (buttonMessage(msg, wParam, buttons, press)) {
        POINT at = pointOf(static_cast<std::uint64_t>(lParam));
        if (!screenFails) {
            at.x += origin(window).x;
            at.y += origin(window).y;
        }
        if (m_frame.on)
            placeCursor(at, !screenFails, trackFails);
        const unsigned char reported = zorcheck::reportedButtons(m_extras);
        if (press && (buttons & ~m_buttons)) {
            if (!(m_buttons & reported) && (buttons & ~m_buttons & reported))
                takeCapture();
            changeButtons(static_cast<unsigned char>(m_buttons | buttons),
                          static_cast<unsigned char>(buttons & ~m_buttons), at, stamp);
        } else if (!press && (buttons & m_buttons)) {
            changeButtons(static_cast<unsigned char>(m_buttons & ~buttons),
                          static_cast<unsigned char>(buttons & m_buttons), at, stamp);
        }
    } else if (msg == WM_MOUSEHWHEEL) {
        // At the message's place (GetMessagePos), not at its lParam.
        const int turn = signedWord(wParam, 16);
        if (m_extras && turn)
            push(m_buttons, messagePos(stamp), turn, stamp);
    } else if (msg == WM_MOUSEWHEEL) {
        const int turn = signedWord(wParam, 16);
        if (m_frame.on && turn)
            push(m_buttons, messagePos(stamp), 0, stamp, turn);
    } else if (zorcheck::losesInput(msg, wParam, lParam, m_window)) {
        if (m_buttons)
            changeButtons(0, m_buttons, messagePos(stamp), stamp);
    } else if (msg == WM_NCDESTROY) {
        endMode();
    }
    m_stamp = outer;
}

// What a message of the window tells a frame made from the messages: the cursor's place and
// leaving, the focus, and whether the thread's key state may have changed.
void Model::frameMessage(UINT msg, LPARAM lParam, Stamp stamp, bool screenFails, bool trackFails) {
    if (zorcheck::changesKeyState(msg) || zorcheck::endsModalInput(msg))
        m_frame.keysStale = true;
    const auto focus = [&](Focus now) {
        m_frame.focus = now;
        m_frame.cursorKnown = false;
        m_frame.keysStale = true;
    };
    switch (msg) {
    case WM_MOUSEMOVE: {
        POINT at = pointOf(static_cast<std::uint64_t>(lParam));
        if (!screenFails) {
            at.x += origin(m_window).x;
            at.y += origin(m_window).y;
        }
        return placeCursor(at, !screenFails, trackFails);
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (m_frame.cursorKnown)
            m_frame.cursor = messagePos(stamp);
        return;
    case WM_MOUSELEAVE:
        m_frame.tracking = m_frame.cursorKnown = false;
        return;
    case WM_SETFOCUS:
        return focus(Focus::Held);
    case WM_KILLFOCUS:
        return focus(Focus::Lost);
    case WM_ACTIVATEAPP:
        return focus(Focus::Unknown);
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != m_window)
            m_frame.cursorKnown = false;
        return;
    }
}

// A place the window was told of is the cursor's while the leaving is asked for.
void Model::placeCursor(POINT at, bool onScreen, bool trackFails) {
    m_frame.cursor = at;
    if (!m_frame.tracking)
        m_frame.tracking = !trackFails;
    m_frame.cursorKnown = onScreen && m_frame.tracking;
}

// GetFocus, asked the first time the focus matters after it became unknown.
bool Model::focusHeld() {
    if (m_frame.focus == Focus::Unknown)
        m_frame.focus = m_focusWindow == m_window ? Focus::Held : Focus::Lost;
    return m_frame.focus == Focus::Held;
}

bool Model::focusWouldBeHeld() const {
    return m_frame.focus == Focus::Unknown ? m_focusWindow == m_window
                                           : m_frame.focus == Focus::Held;
}

// Refresh gives the last copy of the key state again while no input message, focus change or
// failed copy can have made it differ from the thread's.
bool Model::keysKept() const {
    return m_window && m_frame.on && !m_frame.keysStale && m_frame.keysRead && focusWouldBeHeld();
}

const std::array<BYTE, 256>& Model::refreshKeys(bool keyStateFails) {
    if (m_window && m_frame.on && !m_frame.keysStale && m_frame.keysRead && focusHeld())
        return m_frame.keys;
    if (m_window && m_frame.on) {
        m_frame.keysStale = false;
        m_frame.keysRead = !keyStateFails;
        if (!keyStateFails)
            m_frame.keys = m_keys;
    }
    return keyStateFails ? kNoKeys : m_keys;
}

Model::Asks Model::nextPollAsks() const {
    const bool fromMessages = m_framed && m_window && m_frame.on;
    return {!(fromMessages && focusWouldBeHeld() && m_frame.cursorKnown), !keysKept(),
            !fromMessages && m_mouse};
}

// GetMessagePos: the message's place, packed into two 16-bit words.
POINT Model::messagePos(Stamp stamp) {
    return pointOf((static_cast<std::uint64_t>(stamp.pos.y) & 0xFFFF) << 16 |
                   (static_cast<std::uint64_t>(stamp.pos.x) & 0xFFFF));
}

// The buttons become `buttons`, `changed` having changed: a transition when a reported button
// is among them, else only the array's bytes change.
void Model::changeButtons(unsigned char buttons, unsigned char changed, POINT at, Stamp stamp) {
    if (changed & zorcheck::reportedButtons(m_extras))
        push(buttons, at, 0, stamp);
    else
        m_buttons = buttons;
}

// The buttons become `buttons` (or the horizontal wheel turns); past the capacity the
// transition merges into the newest one kept.
void Model::push(unsigned char buttons, POINT at, int hwheel, Stamp stamp, int turn) {
    CKBTransition t{};
    t.pt = at;
    t.time = stamp.time;
    t.hwheel = hwheel;
    t.buttons = buttons;
    t.pressed = static_cast<unsigned char>(buttons & ~m_buttons);
    t.released = static_cast<unsigned char>(m_buttons & ~buttons);
    t.modifiers = modifierKeys();
    m_buttons = buttons;
    if (m_observing)
        m_observed.push_back(t);
    const unsigned long dropped = m_dropped;
    zorcheck::keepTransition(m_queue, zorcheck::Turned{t, turn}, m_dropped);
    if (m_dropped != dropped) {
        m_referenceHolds = false;
        // Merged: the key events after the newest transition kept now come before it, or
        // after every one when it was removed.
        const unsigned next = m_taken + static_cast<unsigned>(m_queue.size());
        m_keyModel.comeBefore(m_dropped - dropped == 1 ? next - 1 : next);
    }
}

// SetCapture and ReleaseCapture: the window losing the capture is told at once, with the
// stamp of the message being handled.
void Model::moveCapture(HWND window) {
    const HWND previous = m_capture;
    // The new owner is stored before the old one is told, so a nested giveBackCapture() sees that
    // the capture has already moved and leaves it alone.
    m_capture = window;
    if (previous && previous != window)
        message(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window), m_stamp);
}

// The first press the manager holds the capture for: a capture it took and has not given
// back yet stays its own; else it takes it, unless a window of the thread has it.
void Model::takeCapture() {
    if (m_captured && m_capture == m_captured)
        return;
    m_captured = nullptr;
    if (m_capture)
        return;
    moveCapture(m_window);
    m_captured = m_window;
}

void Model::giveBackCapture() {
    const HWND captured = m_captured;
    m_captured = nullptr;
    if (captured && m_capture == captured)
        moveCapture(nullptr);
}

void Model::hostCapture(HWND window) {
    m_stamp = now();
    moveCapture(window);
}

void Model::setExtraButtons(bool report) {
    if (report != m_extras)
        m_referenceHolds = false;
    m_extras = report;
}

void Model::setFrame(bool on) {
    if (on != m_frame.on)
        m_referenceHolds = false;
    if (!(on && m_frame.on))
        m_frame = Frame{};
    m_frame.on = on;
    m_frame.keysStale = true;
}

void Model::observe(bool on) {
    m_observing = on;
}

void Model::endMode() {
    m_referenceHolds = false;
    if (m_observing && m_window)
        m_observed.push_back(modeEndedMark());
    m_buttons = 0;
    giveBackCapture();
    m_queue.clear();
    m_taken = 0;
    m_keyModel.clear();
    m_window = nullptr;
    m_extras = false;
    m_frame = Frame{};
    m_observing = false;
    m_dropped = 0;
}

std::vector<CKBTransition> Model::takeObserved() {
    std::vector<CKBTransition> out;
    out.swap(m_observed);
    return out;
}

std::vector<Event> Model::dealMouse(bool cursorFails, bool keyStateFails) {
    m_reference.reset();
    if (m_keyModel.dropped() != m_keysDroppedThen)
        m_referenceHolds = false;
    m_keysDroppedThen = m_keyModel.dropped();
    if (m_referenceHolds) {
        Model host = *this;
        m_reference = buttonEvents(host.deal(true, cursorFails, keyStateFails));
    }
    m_referenceHolds = true;
    return deal(false, cursorFails, keyStateFails);
}

// One DealMouse of the mode, or (`atEveryMessage`) what a host that polls after every message,
// at its place and time, gets from the same transitions: each one's step, then the poll's own
// step there. A poll after one made from the messages (`framed`) asks the manager first: with
// the setting still on, it reads no mouse and takes the cursor from the messages when they
// know it; either way it sends no DirectInput turn, but the transitions' vertical ones.
std::vector<Event> Model::deal(bool atEveryMessage, bool cursorFails, bool keyStateFails) {
    m_events.clear();
    const bool framed = m_framed;
    const bool fromMessages = framed && m_window && m_frame.on;
    POINT from = m_seen;
    if (fromMessages && focusHeld() && m_frame.cursorKnown)
        m_seen = m_frame.cursor;
    else if (!cursorFails)
        m_seen = m_cursor;
    int wheel = 0;
    if (!fromMessages && m_mouse) {
        wheel = m_wheel;
        m_wheel = 0;
    }
    if (framed)
        wheel = 0;
    m_framed = m_window && m_frame.on;
    const bool extras = m_extras;
    for (const zorcheck::Turned& queued : m_queue) {
        const CKBTransition& t = queued.transition;
        sendKeyEvents(m_taken, false);
        ++m_taken;
        if (t.pt.x != from.x || t.pt.y != from.y) {
            motion(from, t.pt);
            from = t.pt;
        }
        m_array = buttonBits(t.buttons) | modifierBits(t.modifiers);
        const Step transition{t.pt,
                              t.pt,
                              m_array,
                              IM_HWHEEL,
                              extras ? t.hwheel : 0,
                              t.time,
                              static_cast<unsigned char>(extras ? t.pressed : 0),
                              static_cast<unsigned char>(extras ? t.released : 0),
                              framed ? queued.turn : 0};
        step(transition, !atEveryMessage);
        if (atEveryMessage)
            step({t.pt, t.pt, m_array, IM_WHEEL, 0, t.time, 0, 0}, false);
    }
    m_queue.clear();
    sendKeyEvents(m_taken, true);
    // Refresh: the thread's keys (none when the read fails, the last copy while they cannot
    // have changed), the capture given back once every button it was held for is up, the
    // buttons of the mode.
    const std::array<BYTE, 256>& keys = refreshKeys(keyStateFails);
    if (m_window && m_captured && !(m_buttons & zorcheck::reportedButtons(m_extras))) {
        m_stamp = now();
        giveBackCapture();
    }
    auto down = [&](BYTE vk) { return (keys[vk] & 0xF0) != 0; };
    m_array = (down(VK_SHIFT) ? IMF_SHIFT : 0u) | (down(VK_CONTROL) ? IMF_CONTROL : 0u) |
              (down(VK_MENU) ? IMF_ALT : 0u);
    if (m_window)
        m_array |= buttonBits(m_buttons);
    else
        m_array |= (down(VK_LBUTTON) ? IMF_LBUTTON : 0u) | (down(VK_RBUTTON) ? IMF_RBUTTON : 0u) |
                   (down(VK_MBUTTON) ? IMF_MBUTTON : 0u);
    step({from, m_seen, m_array, IM_WHEEL, wheel, m_ticks, 0, 0}, false);
    return m_events;
}

// The key events and characters due before the transition numbered `number`, each as a step
// of its own: the buttons the array holds, the modifier keys of its message.
void Model::sendKeyEvents(unsigned number, bool last) {
    std::vector<KeyEvent> due;
    m_keyModel.take(number, last, due);
    const unsigned int buttons = m_array & (IMF_LBUTTON | IMF_RBUTTON | IMF_MBUTTON);
    for (const KeyEvent& e : due)
        m_events.push_back({e.code, e.value, buttons | modifierBits(e.modifiers)});
}

// The events of presses, releases, double clicks, turns of the horizontal wheel, keys and
// characters: all but the motion, which the mode sums over a poll.
std::vector<Event> Model::buttonEvents(const std::vector<Event>& events) {
    std::vector<Event> out;
    for (const Event& e : events)
        if (e.code != IM_MOUSEMOVE && e.code != IM_DRAGX && e.code != IM_DRAGY)
            out.push_back(e);
    return out;
}

// The motion up to a transition, with the keys as the step before it left them.
void Model::motion(POINT from, POINT to) {
    const Step s{from, to, m_array, IM_WHEEL, 0, 0, 0, 0};
    if (dragging(m_array)) {
        send(IM_DRAGX, wrapped(from.x, to.x), s);
        send(IM_DRAGY, wrapped(from.y, to.y), s);
    } else if (movedPast(from, to, m_precision)) {
        send(IM_MOUSEMOVE, packed(to), s);
    }
}

// One step as a DealMouse of 1.0 makes it: drags, wheel, left, right, middle, the extra
// buttons, move. A transition that ends a chord (`clicksAtChordEnd`) then sends the left and
// right edges as the host's next poll at its message would: the release of the button held
// before the chord.
void Model::step(const Step& s, bool clicksAtChordEnd) {
    const bool chordHeld = m_chord;
    bool quiet = true;
    if (dragging(s.modifiers)) {
        send(IM_DRAGX, wrapped(s.from.x, s.to.x), s);
        send(IM_DRAGY, wrapped(s.from.y, s.to.y), s);
        quiet = false;
    }
    if (s.turn) {
        send(IM_WHEEL, s.turn, s);
        quiet = false;
    }
    if (s.wheel) {
        send(s.wheelCode, s.wheel, s);
        quiet = false;
    }
    const bool left = s.modifiers & IMF_LBUTTON, right = s.modifiers & IMF_RBUTTON,
               middle = s.modifiers & IMF_MBUTTON;
    if (left && right)
        m_chord = true;
    if (!m_chord) {
        clickEdges(left, m_left, IM_LBUTTONDOWN, IM_LBUTTONUP, IM_LBUTTONDBLCLK, m_leftClock, s);
        clickEdges(right, m_right, IM_RBUTTONDOWN, IM_RBUTTONUP, IM_RBUTTONDBLCLK, m_rightClock, s);
    } else if (!left && !right) {
        m_chord = false;
    }
    if (middle != m_middle)
        send(middle ? IM_MBUTTONDOWN : IM_MBUTTONUP, packed(s.to), s);
    m_middle = middle;
    for (const zorcheck::ExtraButton& x : zorcheck::kExtraButtons)
        if (s.pressed & x.bit)
            send(x.down, packed(s.to), s);
        else if (s.released & x.bit)
            send(x.up, packed(s.to), s);
    if (quiet && movedPast(s.from, s.to, m_precision))
        send(IM_MOUSEMOVE, packed(s.to), s);
    if (clicksAtChordEnd && chordHeld && !m_chord) {
        clickEdges(left, m_left, IM_LBUTTONDOWN, IM_LBUTTONUP, IM_LBUTTONDBLCLK, m_leftClock, s);
        clickEdges(right, m_right, IM_RBUTTONDOWN, IM_RBUTTONUP, IM_RBUTTONDBLCLK, m_rightClock, s);
    }
}

// A release less than the double-click time after the button's previous one (not at the
// same tick) is a double click.
void Model::clickEdges(bool down, bool& seen, unsigned int downCode, unsigned int upCode,
                       unsigned int doubleCode, Clock& clock, const Step& s) {
    if (down && !seen)
        send(downCode, packed(s.to), s);
    if (!down && seen) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32
        // ticks.
        const bool isDouble =
            s.releaseTime != clock.last && s.releaseTime - clock.last < m_doubleClickTime;
        // Each release restarts the clock, double or not: with a limit of 500, releases at 1000,
        // 1300 and 1700 make the last two double clicks.
        clock.last = s.releaseTime;
        send(upCode, packed(s.to), s);
        if (isDouble)
            send(doubleCode, packed(s.to), s);
    }
    seen = down;
}

void Model::send(unsigned int code, int value, const Step& s) {
    m_events.push_back({code, value, s.modifiers});
}

} // namespace msgmodel
