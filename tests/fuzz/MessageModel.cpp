#include "MessageModel.h"

#include "FeedRules.h"

#include <cstring>

namespace msgmodel {

using zorcheck::buttonMessage;
using zorcheck::pointOf;
using zorcheck::signedWord;

namespace {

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

} // namespace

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
    return zorcheck::losesInput(msg, wParam, lParam, fed) && (m_buttons & reported);
}

void Model::message(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, Stamp stamp,
                    bool screenFails, const std::optional<NextKey>& next) {
    if (!m_window) {
        if (!window || msg == WM_NCDESTROY)
            return;
        m_window = window;
    }
    if (window != m_window)
        return;
    const Stamp outer = m_stamp;
    m_stamp = stamp;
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
    } else if (zorcheck::losesInput(msg, wParam, lParam, m_window)) {
        if (m_buttons)
            changeButtons(0, m_buttons, messagePos(stamp), stamp);
    } else if (msg == WM_NCDESTROY) {
        endMode();
    }
    m_stamp = outer;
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
void Model::push(unsigned char buttons, POINT at, int hwheel, Stamp stamp) {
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
    zorcheck::keepTransition(m_queue, t, m_dropped);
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
// step there.
std::vector<Event> Model::deal(bool atEveryMessage, bool cursorFails, bool keyStateFails) {
    m_events.clear();
    const int wheel = m_mouse ? m_wheel : 0;
    if (m_mouse)
        m_wheel = 0;
    POINT from = m_seen;
    if (!cursorFails)
        m_seen = m_cursor;
    const bool extras = m_extras;
    for (const CKBTransition& t : m_queue) {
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
                              static_cast<unsigned char>(extras ? t.released : 0)};
        step(transition, !atEveryMessage);
        if (atEveryMessage)
            step({t.pt, t.pt, m_array, IM_WHEEL, 0, t.time, 0, 0}, false);
    }
    m_queue.clear();
    sendKeyEvents(m_taken, true);
    // Refresh: the capture given back once every button it was held for is up, the thread's
    // keys (none when the read fails), the buttons of the mode.
    if (m_window && m_captured && !(m_buttons & zorcheck::reportedButtons(m_extras))) {
        m_stamp = now();
        giveBackCapture();
    }
    auto down = [&](BYTE vk) { return !keyStateFails && (m_keys[vk] & 0xF0) != 0; };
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
        const bool isDouble =
            s.releaseTime != clock.last && s.releaseTime - clock.last < m_doubleClickTime;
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
