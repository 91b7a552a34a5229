// One line of a session file, as the parser reads it.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace zorreplay {

// Key codes, as a set and in the order first named.
class KeySet {
public:
    void add(std::uint8_t code) {
        if (m_bits[code])
            return;
        m_bits.set(code);
        m_codes[m_count++] = code;
    }
    const std::uint8_t* begin() const { return m_codes.data(); }
    const std::uint8_t* end() const { return m_codes.data() + m_count; }
    const std::bitset<256>& bits() const { return m_bits; }
    bool operator==(const KeySet& other) const { return m_bits == other.m_bits; }

private:
    std::bitset<256> m_bits;
    std::array<std::uint8_t, 256> m_codes; // the first m_count are set
    std::size_t m_count = 0;
};

enum class Verb {
    Cursor,
    Down,
    Up,
    SetVk,
    KeyDown,
    KeyUp,
    Wheel,
    Wait,
    Tick,
    Poll,
    // The window's messages, delivered at once: press, release, hwheel, lose, endmode.
    Press,
    Release,
    HWheel,
    Lose,
    EndMode,
    // The keyboard manager's extra-buttons setting, also changed at once.
    ExtraButtons,
    // A key event and a character the keyboard manager kept, and its settings for them, also
    // at once: keymsg, char, keyevents, textinput.
    KeyMsg,
    Char,
    KeyEvents,
    TextInput,
    // A frame made from the window's messages: the vertical wheel's message, and the
    // manager's setting, delivered at once; where the next polls take the cursor from.
    VWheel,
    FrameFromMessages,
    MouseMove,
    MouseLeave,
};

// Whether a command goes to the window or its keyboard manager at once, in the order of the
// file, rather than changing the state of the next poll.
constexpr bool isMessage(Verb verb) {
    return verb == Verb::Press || verb == Verb::Release || verb == Verb::HWheel ||
           verb == Verb::Lose || verb == Verb::EndMode || verb == Verb::ExtraButtons ||
           verb == Verb::KeyMsg || verb == Verb::Char || verb == Verb::KeyEvents ||
           verb == Verb::TextInput || verb == Verb::VWheel || verb == Verb::FrameFromMessages;
}

// Only the fields of the command's verb are meaningful; the others keep their defaults.
struct Command {
    Verb verb = Verb::Poll;
    std::int32_t x = 0;          // cursor X, a message's X
    std::int32_t y = 0;          // cursor Y, a message's Y
    std::int32_t wheel = 0;      // wheel DELTA, hwheel DELTA, vwheel DELTA
    std::uint32_t ms = 0;        // wait MS, tick T, poll COUNT every MS, a message's TIME
    std::uint8_t button = 0;     // press and release: the CKB_ bit of BUTTON
    std::uint32_t count = 1;     // poll COUNT
    std::uint8_t vk = 0;         // vk KEY BYTE; keymsg's VK
    std::uint8_t value = 0;      // vk KEY BYTE; the settings' lines: 1 on, 0 off
    std::uint8_t keyKind = 0;    // keymsg: CKB_KEY_DOWN, CKB_KEY_UP or CKB_KEY_REPEAT
    std::uint8_t scanCode = 0;   // keymsg's SCAN
    std::uint32_t codePoint = 0; // char's CODEPOINT
    KeySet keys;                 // down/up: virtual keys; key down/up: scan codes
};

inline bool operator==(const Command& a, const Command& b) {
    return a.verb == b.verb && a.x == b.x && a.y == b.y && a.wheel == b.wheel && a.ms == b.ms &&
           a.count == b.count && a.button == b.button && a.vk == b.vk && a.value == b.value &&
           a.keyKind == b.keyKind && a.scanCode == b.scanCode && a.codePoint == b.codePoint &&
           a.keys == b.keys;
}

} // namespace zorreplay
