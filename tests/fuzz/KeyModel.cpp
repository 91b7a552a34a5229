/*
 * Predicts which key events and characters a window's keyboard messages leave waiting. message()
 * sorts them: key messages go through key() to press() or release(), characters through unit() or
 * straight to character(), and both kinds end in keep(), which fills one bounded queue. take()
 * empties that queue by transition number. m_down holds the keys as the messages left them and
 * m_reported the keys as the queued events tell them; after a drop the two can differ, and take()
 * evens them out once the queue is empty.
 */
#include "KeyModel.h"

#include <cstring>

namespace msgmodel {

namespace {

constexpr unsigned kReplacement = 0xFFFD;
constexpr unsigned char kLeftShift = 0x2A, kRightShift = 0x36;

bool extended(LPARAM lParam) {
    return (static_cast<std::uint64_t>(lParam) >> 24 & 1) != 0;
}

bool isKeyMessage(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

bool isPress(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
}

// The scan codes of a US keyboard, as MapVirtualKey gives them, of the keys the fuzzer sends
// without a scan code; and the keys that are always extended among them.
unsigned char mappedScanCode(unsigned char vk) {
    switch (vk) {
    case 'A':
        return 0x1E;
    case VK_SPACE:
        return 0x39;
    case VK_LEFT:
        return 0x4B;
    case VK_HOME:
        return 0x47;
    case VK_SHIFT:
        return 0x2A;
    case VK_CONTROL:
        return 0x1D;
    case VK_MENU:
        return 0x38;
    default:
        return 0;
    }
}

// DirectInput's code of a key message: Pause, Num Lock and Print Screen by their virtual keys.
unsigned char scanCodeOf(unsigned char vk, LPARAM lParam) {
    // Pause and Num Lock share scan code 0x45 in their messages, and Num Lock is the one flagged
    // extended, so the general rule below would give the two codes the wrong way round.
    if (vk == VK_PAUSE)
        return 0xC5;
    if (vk == VK_NUMLOCK)
        return 0x45;
    if (vk == VK_SNAPSHOT)
        return 0xB7;
    unsigned scan = static_cast<unsigned>(static_cast<std::uint64_t>(lParam) >> 16 & 0xFF);
    bool ext = extended(lParam);
    if (scan == 0) {
        scan = mappedScanCode(vk);
        // Without the extended bit these two would get the codes of the numeric keypad's keys:
        // VK_LEFT maps to 0x4B and becomes 0xCB only with it.
        ext = ext || vk == VK_LEFT || vk == VK_HOME;
    }
    // 0 means no code is known, and key() then ignores the message.
    return scan ? static_cast<unsigned char>(scan | (ext ? 0x80u : 0u)) : 0;
}

bool isSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

} // namespace

void KeyModel::setKeyEvents(bool on) {
    // Keys already held, tracked for sticky keys, count as reported, so a later resync does not
    // announce them. A repeated call while on must not do this, or it would hide a dropped press.
    if (on && !m_events)
        m_reported = m_down;
    m_events = on;
    // With both settings off message() no longer tracks keys, so the state would go stale. Events
    // already queued stay.
    if (!m_events && !m_sticky)
        forget();
}

void KeyModel::setStickyKeys(bool on) {
    // Only a real change clears these. A key pressed before sticky keys came on has no m_pressed
    // bit, so its release is no tap.
    if (on != m_sticky) {
        m_pressed.reset();
        m_taps.reset();
    }
    m_sticky = on;
    if (!m_events && !m_sticky)
        forget();
}

void KeyModel::setTextInput(bool on) {
    // Half a pair from before the change must not join a unit that comes after it.
    if (on != m_text)
        m_surrogate = 0;
    m_text = on;
}

void KeyModel::forget() {
    m_down.reset();
    m_reported.reset();
    m_pressed.reset();
    m_taps.reset();
    m_resync = false;
}

bool KeyModel::message(UINT msg, WPARAM wParam, LPARAM lParam, DWORD time, unsigned char modifiers,
                       const std::optional<NextKey>& next, unsigned number) {
    const Message m{time, modifiers, number};
    if (isKeyMessage(msg)) {
        if (m_events || m_sticky)
            key(msg, wParam, lParam, m, next);
        return true;
    }
    if (msg == WM_CHAR || msg == WM_UNICHAR) {
        // UNICODE_NOCHAR only asks whether the window takes WM_UNICHAR; it carries no character.
        if (!m_text || (msg == WM_UNICHAR && wParam == UNICODE_NOCHAR))
            return true;
        if (msg == WM_CHAR)
            return unit(static_cast<unsigned>(wParam & 0xFFFF), m), true;
        // WM_UNICHAR brings a whole code point, so a high surrogate still waiting stays alone and
        // is kept first, as U+FFFD.
        if (m_surrogate)
            character(kReplacement, m);
        m_surrogate = 0;
        const auto codePoint = static_cast<unsigned>(wParam & 0xFFFFFFFFu);
        character(codePoint > 0x10FFFF || isSurrogate(codePoint) ? kReplacement : codePoint, m);
        return true;
    }
    return msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR;
}

// AltGr's left Ctrl: the next key message is a right Alt of the same time, the same way.
void KeyModel::key(UINT msg, WPARAM wParam, LPARAM lParam, const Message& m,
                   const std::optional<NextKey>& next) {
    const auto vk = static_cast<unsigned char>(wParam & 0xFF);
    const unsigned char code = scanCodeOf(vk, lParam);
    // VK_PACKET stands for injected text, not for a key; its text comes as a character message.
    if (vk == VK_PACKET || code == 0)
        return;
    // This comes before any state changes, so the false Ctrl leaves no trace in m_down or
    // m_lastModifiers, at its press or its release.
    if (vk == VK_CONTROL && !extended(lParam) && next && isKeyMessage(next->msg) &&
        isPress(next->msg) == isPress(msg) && (next->wParam & 0xFF) == VK_MENU &&
        extended(next->lParam) && next->time == m.time)
        return;
    m_lastModifiers = m.modifiers;
    if (isPress(msg))
        return press(code, vk, m);
    // A release without a press is ignored, except for Print Screen, which commonly sends only its
    // key-up: the press is made up so that both events are kept.
    if (!m_down[code]) {
        if (vk != VK_SNAPSHOT)
            return;
        press(code, vk, m);
    }
    release(code, m, true);
    // The last Shift let go releases the other one too.
    const unsigned char other = code == kLeftShift    ? kRightShift
                                : code == kRightShift ? kLeftShift
                                                      : 0;
    // While CKB_SHIFT is still set the other Shift is held and stays down.
    if (other && vk == VK_SHIFT && !(m.modifiers & CKB_SHIFT) && m_down[other])
        release(other, m, true);
}

void KeyModel::press(unsigned char code, unsigned char vk, const Message& m) {
    if (m_down[code])
        return queueKey(IM_KEYREPEAT, code, m);
    m_down[code] = true;
    m_pressed[code] = m_sticky;
    m_vk[code] = vk;
    queueKey(IM_KEYDOWN, code, m);
}

// `tapped` is false when the focus is lost: the key was not let go by the user, so no tap is kept.
void KeyModel::release(unsigned char code, const Message& m, bool tapped) {
    m_down[code] = false;
    if (m_pressed[code] && tapped)
        m_taps[code] = true;
    m_pressed[code] = false;
    queueKey(IM_KEYUP, code, m);
}

void KeyModel::queueKey(unsigned int code, unsigned char scanCode, const Message& m) {
    // The scan code is the low byte and the virtual key the next: 'A' (0x41) with scan code 0x1E
    // gives 0x411E.
    if (m_events)
        keep(code, static_cast<int>(scanCode | unsigned{m_vk[scanCode]} << 8), scanCode, m);
}

// Past the bound an event is dropped, and a dropped press or release has a resync follow.
void KeyModel::keep(unsigned int code, int value, unsigned char scanCode, const Message& m) {
    if (m_queue.size() == CKB_KEY_EVENT_CAPACITY) {
        ++m_dropped;
        // A dropped repeat or character changes no key's state, so it needs no resync. m_reported
        // stays as it was, which is how take() finds the difference.
        m_resync = m_resync || code == IM_KEYDOWN || code == IM_KEYUP;
        return;
    }
    m_queue.push_back({code, value, m.modifiers, m.number});
    if (code == IM_KEYDOWN || code == IM_KEYUP)
        m_reported[scanCode] = code == IM_KEYDOWN;
}

// UTF-16: a surrogate pair is one code point, a lone surrogate U+FFFD.
void KeyModel::unit(unsigned unit, const Message& m) {
    const unsigned high = m_surrogate;
    m_surrogate = 0;
    const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
    // For 0xD83D and 0xDE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (high && low)
        return character(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), m);
    // After two high surrogates in a row the first becomes U+FFFD and the second waits.
    if (high)
        character(kReplacement, m);
    if (unit >= 0xD800 && unit <= 0xDBFF)
        m_surrogate = unit;
    else
        character(low ? kReplacement : unit, m);
}

// Control characters are not text.
void KeyModel::character(unsigned codePoint, const Message& m) {
    if (codePoint >= 0x20 && codePoint != 0x7F)
        keep(IM_CHAR, static_cast<int>(codePoint), 0, m);
}

void KeyModel::loseFocus(DWORD time, unsigned char modifiers, unsigned number) {
    const Message m{time, modifiers, number};
    if (m_down.any())
        m_lastModifiers = modifiers;
    for (unsigned code = 0; code < 256; ++code)
        if (m_down[code])
            release(static_cast<unsigned char>(code), m, false);
}

void KeyModel::comeBefore(unsigned number) {
    // Relies on the numbers rising towards the back, so the walk can stop at the first event
    // already early enough. The signed difference keeps the order when the counter wraps: 0 counts
    // as after 0xFFFFFFFF.
    for (auto e = m_queue.rbegin(); e != m_queue.rend(); ++e) {
        if (static_cast<int>(e->before - number) <= 0)
            break;
        e->before = number;
    }
}

void KeyModel::take(unsigned number, bool last, std::vector<KeyEvent>& out) {
    while (!m_queue.empty() && static_cast<int>(m_queue.front().before - number) <= 0) {
        out.push_back(m_queue.front());
        m_queue.pop_front();
    }
    // m_reported describes the keys after every queued event, so the comparison holds only once
    // the queue is empty.
    if (!last || !m_queue.empty() || !m_resync)
        return;
    m_resync = false;
    if (!m_events)
        return;
    // A press that was dropped gives a key-down here; a press and release both dropped leave the
    // bits equal and give nothing.
    for (unsigned code = 0; code < 256; ++code)
        if (m_down[code] != m_reported[code]) {
            m_reported[code] = m_down[code];
            out.push_back({m_down[code] ? IM_KEYDOWN : IM_KEYUP,
                           static_cast<int>(code | unsigned{m_vk[code]} << 8), m_lastModifiers,
                           number});
        }
}

void KeyModel::replay(unsigned int code, int value, unsigned char modifiers, unsigned number) {
    // Goes round press() and release(), so the key state is untouched, and a full queue neither
    // counts a drop nor asks for a resync.
    if ((code == IM_CHAR ? m_text : m_events) && m_queue.size() < CKB_KEY_EVENT_CAPACITY)
        m_queue.push_back({code, value, modifiers, number});
}

unsigned KeyModel::waiting() const {
    // The resync counts as one, however many events it gives.
    return static_cast<unsigned>(m_queue.size()) + (m_resync ? 1u : 0u);
}

void KeyModel::addTaps(std::array<BYTE, 256>& scanCodes) {
    if (!m_sticky)
        return;
    for (unsigned code = 0; code < 256; ++code)
        if (m_taps[code])
            scanCodes[code] = static_cast<BYTE>(scanCodes[code] | 0x80);
    m_taps.reset();
    // A key held during this read was seen by it, so letting it go later is not a tap.
    m_pressed.reset();
}

} // namespace msgmodel
