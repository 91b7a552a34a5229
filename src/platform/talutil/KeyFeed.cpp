#include "KeyFeed.h"

#include "Followers.h"
#include "MessageFeed.h"

#include <cstdint>
#include <cstring>

namespace talutil {

void ScanSet::set(unsigned char code, bool on) {
    const auto bit = static_cast<unsigned char>(1u << (code % 8));
    m_bits[code / 8] =
        static_cast<unsigned char>(on ? m_bits[code / 8] | bit : m_bits[code / 8] & ~bit);
}

void ScanSet::clear() {
    std::memset(m_bits, 0, sizeof m_bits);
}

bool ScanSet::operator==(const ScanSet& other) const {
    return std::memcmp(m_bits, other.m_bits, sizeof m_bits) == 0;
}

bool ScanSet::firstDifference(const ScanSet& other, unsigned char& code) const {
    for (unsigned index = 0; index < 256; ++index) {
        const auto candidate = static_cast<unsigned char>(index);
        if (has(candidate) != other.has(candidate)) {
            code = candidate;
            return true;
        }
    }
    return false;
}

void KeyQueue::push(const CKBKeyEvent& event, unsigned beforeTransition) {
    at(m_count++) = {event, beforeTransition};
}

void KeyQueue::pop() {
    m_head = (m_head + 1) % kCapacity;
    --m_count;
}

// The numbers wrap: one is above another when their difference, as a signed number, is.
void KeyQueue::comeBefore(unsigned number) {
    for (unsigned index = m_count; index > 0; --index) {
        Entry& entry = at(index - 1);
        if (static_cast<int>(entry.beforeTransition - number) <= 0)
            return;
        entry.beforeTransition = number;
    }
}

namespace {

constexpr unsigned char kLeftShift = 0x2A, kRightShift = 0x36;
constexpr unsigned kReplacement = 0xFFFD;

// Keys whose messages' scan codes are not DirectInput's: Pause comes as Num Lock's code and
// Num Lock as Pause's, and Print Screen as 0x54 with Alt held.
struct ByVirtualKey {
    unsigned char vk, scanCode;
};
constexpr ByVirtualKey kByVirtualKey[] = {
    {VK_PAUSE, 0xC5}, {VK_NUMLOCK, 0x45}, {VK_SNAPSHOT, 0xB7}};

// The keys that are always extended, for a message that carries no scan code: MapVirtualKey
// gives the numeric keypad's codes for the arrows and the keys above them.
constexpr unsigned char kExtendedKeys[] = {
    VK_PRIOR,  VK_NEXT,   VK_END,    VK_HOME, VK_LEFT, VK_UP,   VK_RIGHT,    VK_DOWN,
    VK_INSERT, VK_DELETE, VK_DIVIDE, VK_LWIN, VK_RWIN, VK_APPS, VK_RCONTROL, VK_RMENU};

bool extendedKey(unsigned char vk) {
    for (const unsigned char key : kExtendedKeys)
        if (key == vk)
            return true;
    return false;
}

bool extendedBit(LPARAM lParam) {
    return (static_cast<std::uintptr_t>(lParam) >> 24 & 1) != 0;
}

// The DirectInput scan code of a key message: the message's scan code with bit 0x80 for an
// extended key, or, for injected input that carries none, the one of its virtual key. 0 for a
// key that has none.
unsigned char directInputCode(unsigned char vk, LPARAM lParam) {
    for (const ByVirtualKey& key : kByVirtualKey)
        if (key.vk == vk)
            return key.scanCode;
    unsigned scan = static_cast<unsigned>(static_cast<std::uintptr_t>(lParam) >> 16 & 0xFF);
    bool extended = extendedBit(lParam);
    if (scan == 0) {
        scan = ::MapVirtualKeyA(vk, MAPVK_VK_TO_VSC) & 0xFF;
        extended = extended || extendedKey(vk);
    }
    if (scan == 0)
        return 0;
    return static_cast<unsigned char>(scan | (extended ? 0x80u : 0u));
}

bool isKeyMessage(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

bool followsKeys(const Keys& keys) {
    return keys.events || keys.sticky;
}

// Queues an event of the message now, after every transition the window received before it;
// past the capacity it is dropped, and a dropped press or release has the poll resync the
// keys' state once the events kept are delivered.
void queue(Feed& feed, const CKBKeyEvent& event) {
    Keys& keys = feed.keys;
    if (keys.queue.full()) {
        ++keys.dropped;
        keys.resync = keys.resync || event.kind == CKB_KEY_DOWN || event.kind == CKB_KEY_UP;
        return;
    }
    keys.queue.push(event, feed.transitions.next());
    if (event.kind == CKB_KEY_DOWN || event.kind == CKB_KEY_UP)
        keys.reported.set(event.scanCode, event.kind == CKB_KEY_DOWN);
}

void queueKey(Feed& feed, CKBKeyKind kind, unsigned char code, const KeyMessage& message) {
    if (feed.keys.events)
        queue(feed, {message.time, 0, static_cast<unsigned char>(kind), code,
                     feed.keys.virtualKeys[code], message.modifiers});
}

void press(Feed& feed, const KeyMessage& message) {
    Keys& keys = feed.keys;
    if (keys.down.has(message.scanCode))
        return queueKey(feed, CKB_KEY_REPEAT, message.scanCode, message);
    keys.down.set(message.scanCode, true);
    keys.pressed.set(message.scanCode, keys.sticky);
    keys.virtualKeys[message.scanCode] = message.virtualKey;
    queueKey(feed, CKB_KEY_DOWN, message.scanCode, message);
}

// A key let go: for sticky keys a tap when it was pressed since the last snapshot, unless the
// focus went (`tapped` false), which took the key away rather than the user.
void releaseKey(Feed& feed, unsigned char code, const KeyMessage& message, bool tapped) {
    Keys& keys = feed.keys;
    keys.down.set(code, false);
    if (keys.pressed.has(code) && tapped)
        keys.taps.set(code, true);
    keys.pressed.set(code, false);
    queueKey(feed, CKB_KEY_UP, code, message);
}

// Windows sends no release for the first of two Shifts let go: at the release of the last one
// (no Shift is down in the thread's state) the other is released too. Print Screen's press
// never comes as a message: its release gives both.
void release(Feed& feed, const KeyMessage& message) {
    Keys& keys = feed.keys;
    if (!keys.down.has(message.scanCode)) {
        if (message.virtualKey != VK_SNAPSHOT)
            return;
        press(feed, message);
    }
    releaseKey(feed, message.scanCode, message, true);
    const unsigned char other = message.scanCode == kLeftShift    ? kRightShift
                                : message.scanCode == kRightShift ? kLeftShift
                                                                  : 0;
    if (other && message.virtualKey == VK_SHIFT && !(message.modifiers & CKB_SHIFT) &&
        keys.down.has(other))
        releaseKey(feed, other, message, true);
}

void take(Feed& feed, const KeyMessage& message) {
    feed.keys.lastTime = message.time;
    feed.keys.lastModifiers = message.modifiers;
    if (message.down)
        press(feed, message);
    else
        release(feed, message);
}

bool isPress(UINT msg) {
    return msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
}

// AltGr sends a left Ctrl and then a right Alt with the same message time, both in the thread's
// queue by then: a left Ctrl whose next key message is such a right Alt, going the same way, is
// AltGr's, as GLFW tells it.
bool isAltGrsCtrl(const Feed& feed, LPARAM lParam, const KeyMessage& message) {
    if (message.virtualKey != VK_CONTROL || extendedBit(lParam))
        return false;
    MSG next;
    return ::PeekMessageA(&next, feed.window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) &&
           isKeyMessage(next.message) && isPress(next.message) == message.down &&
           (next.wParam & 0xFF) == VK_MENU && extendedBit(next.lParam) && next.time == message.time;
}

void keyMessage(Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto vk = static_cast<unsigned char>(wParam & 0xFF);
    if (vk == VK_PACKET)
        return;
    KeyMessage message{static_cast<DWORD>(::GetMessageTime()), 0, vk, modifiersNow(), isPress(msg)};
    message.scanCode = directInputCode(vk, lParam);
    if (message.scanCode != 0 && !isAltGrsCtrl(feed, lParam, message))
        take(feed, message);
}

// A character, unless it is a control character.
void character(Feed& feed, unsigned codePoint, DWORD time, unsigned char modifiers) {
    if (codePoint < 0x20 || codePoint == 0x7F)
        return;
    queue(feed, {time, codePoint, CKB_KEY_CHAR, 0, 0, modifiers});
}

bool isHighSurrogate(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// One UTF-16 unit: a high surrogate waits for its low one; one that waits in vain, and a low
// one without it, is U+FFFD.
void utf16Unit(Feed& feed, unsigned unit, DWORD time, unsigned char modifiers) {
    Keys& keys = feed.keys;
    const unsigned high = keys.surrogate;
    keys.surrogate = 0;
    if (high && isLowSurrogate(unit))
        return character(feed, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), time,
                         modifiers);
    if (high)
        character(feed, kReplacement, time, modifiers);
    if (isHighSurrogate(unit))
        keys.surrogate = static_cast<unsigned short>(unit);
    else
        character(feed, isLowSurrogate(unit) ? kReplacement : unit, time, modifiers);
}

// WM_UNICHAR's code point, of UTF-32; a surrogate or one past U+10FFFF is U+FFFD.
void utf32(Feed& feed, unsigned codePoint, DWORD time, unsigned char modifiers) {
    if (feed.keys.surrogate) {
        feed.keys.surrogate = 0;
        character(feed, kReplacement, time, modifiers);
    }
    const bool valid =
        codePoint <= 0x10FFFF && !isHighSurrogate(codePoint) && !isLowSurrogate(codePoint);
    character(feed, valid ? codePoint : kReplacement, time, modifiers);
}

// The UTF-16 units of a byte of a window without Unicode: ASCII as it is, any other byte of
// the ANSI code page converted, a lead byte with the trail byte after it. How many units.
int ansiUnits(Keys& keys, unsigned char byte, WCHAR (&units)[2]) {
    if (!keys.leadByte && byte < 0x80) {
        units[0] = byte;
        return 1;
    }
    const char bytes[2] = {static_cast<char>(keys.leadByte ? keys.leadByte : byte),
                           static_cast<char>(byte)};
    const int count = keys.leadByte ? 2 : 1;
    keys.leadByte = 0;
    if (count == 1 && ::IsDBCSLeadByte(byte)) {
        keys.leadByte = byte;
        return 0;
    }
    const int converted = ::MultiByteToWideChar(CP_ACP, 0, bytes, count, units, 2);
    if (converted > 0)
        return converted;
    units[0] = static_cast<WCHAR>(kReplacement);
    return 1;
}

void characterMessage(Feed& feed, UINT msg, WPARAM wParam) {
    if (msg == WM_UNICHAR && wParam == UNICODE_NOCHAR)
        return;
    const auto time = static_cast<DWORD>(::GetMessageTime());
    const unsigned char modifiers = modifiersNow();
    if (msg == WM_UNICHAR)
        return utf32(feed, static_cast<unsigned>(wParam & 0xFFFFFFFFu), time, modifiers);
    WCHAR units[2] = {static_cast<WCHAR>(wParam & 0xFFFF), 0};
    int count = 1;
    if (!::IsWindowUnicode(feed.window))
        count = ansiUnits(feed.keys, static_cast<unsigned char>(wParam & 0xFF), units);
    for (int i = 0; i < count; ++i)
        utf16Unit(feed, units[i], time, modifiers);
}

void forgetKeys(Keys& keys) {
    keys.resync = false;
    keys.down.clear();
    keys.reported.clear();
    keys.pressed.clear();
    keys.taps.clear();
}

} // namespace

bool feedKeyboardMessage(Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (isKeyMessage(msg)) {
        if (followsKeys(feed.keys))
            keyMessage(feed, msg, wParam, lParam);
        return true;
    }
    if (msg == WM_CHAR || msg == WM_UNICHAR) {
        if (feed.keys.text)
            characterMessage(feed, msg, wParam);
        return true;
    }
    return msg == WM_SYSCHAR || msg == WM_DEADCHAR || msg == WM_SYSDEADCHAR;
}

void releaseHeldKeys(Feed& feed) {
    Keys& keys = feed.keys;
    ScanSet none;
    none.clear();
    if (keys.down == none)
        return;
    const KeyMessage message{static_cast<DWORD>(::GetMessageTime()), 0, 0, modifiersNow(), false};
    keys.lastTime = message.time;
    keys.lastModifiers = message.modifiers;
    unsigned char code = 0;
    while (keys.down.firstDifference(none, code))
        releaseKey(feed, code, message, false);
}

void keysAfterMerge(Feed& feed, bool removed) {
    feed.keys.queue.comeBefore(feed.transitions.next() - (removed ? 0u : 1u));
}

unsigned waitingKeySteps(const Feed& feed) {
    const Keys& keys = feed.keys;
    return keys.queue.size() + (keys.resync ? 1u : 0u);
}

// A resync comes after every event kept and every transition: for each key whose state the
// events reported is not the messages', the event that makes it so.
bool takeKeyEvent(Feed& feed, CKBKeyEvent& event) {
    Keys& keys = feed.keys;
    if (keys.queue.size()) {
        const KeyQueue::Entry& oldest = keys.queue.oldest();
        if (static_cast<int>(oldest.beforeTransition - feed.transitions.taken()) > 0)
            return false;
        event = oldest.event;
        keys.queue.pop();
        return true;
    }
    unsigned char code = 0;
    if (!keys.resync || feed.transitions.size())
        return false;
    if (!keys.events || !keys.down.firstDifference(keys.reported, code)) {
        keys.resync = false;
        return false;
    }
    const bool down = keys.down.has(code);
    keys.reported.set(code, down);
    event = {keys.lastTime,
             0,
             static_cast<unsigned char>(down ? CKB_KEY_DOWN : CKB_KEY_UP),
             code,
             keys.virtualKeys[code],
             keys.lastModifiers};
    return true;
}

bool replayKeyEvent(Feed& feed, const CKBKeyEvent& event) {
    const bool wanted = event.kind == CKB_KEY_CHAR ? feed.keys.text : feed.keys.events;
    if (!wanted || feed.keys.queue.full())
        return false;
    feed.keys.queue.push(event, feed.transitions.next());
    return true;
}

void addTaps(Feed& feed, unsigned char* scanCodes) {
    Keys& keys = feed.keys;
    if (!keys.sticky)
        return;
    ScanSet none;
    none.clear();
    unsigned char code = 0;
    while (keys.taps.firstDifference(none, code)) {
        scanCodes[code] = static_cast<unsigned char>(scanCodes[code] | 0x80);
        keys.taps.set(code, false);
    }
    keys.pressed.clear();
}

// The host was told of no key when it asks: a key down now is reported at its release.
void setKeyEvents(Keys& keys, bool report) {
    if (report && !keys.events)
        keys.reported = keys.down;
    keys.events = report;
    if (!followsKeys(keys))
        forgetKeys(keys);
}

void setStickyKeys(Keys& keys, bool sticky) {
    if (sticky != keys.sticky) {
        keys.pressed.clear();
        keys.taps.clear();
    }
    keys.sticky = sticky;
    if (!followsKeys(keys))
        forgetKeys(keys);
}

// Switching the text on or off forgets a character cut in two by it.
void setTextInput(Keys& keys, bool text) {
    if (text != keys.text) {
        keys.surrogate = 0;
        keys.leadByte = 0;
    }
    keys.text = text;
}

void clearKeys(Keys& keys) {
    forgetKeys(keys);
    keys.events = keys.sticky = keys.text = false;
    keys.leadByte = 0;
    keys.surrogate = 0;
    keys.dropped = 0;
    keys.queue.clear();
}

} // namespace talutil
