/*
 * Translates a parsed session line into the message number, wParam and lParam that
 * Session::deliver sends to the window, taking buttons from a table and packing wheel turns and
 * positions into 16-bit words.
 */
#include "WindowMessage.h"

#include <TalUtil/KBManager.h>

#include <cstdint>

namespace zorreplay {

namespace {

// The 16-bit words of a position, as lParam and GetMessagePos pack them.
LPARAM packed16(std::int32_t x, std::int32_t y) {
    // The unsigned casts and masks keep a negative x from spilling its sign bits into y's word:
    // (-1, 2) packs to 0x0002FFFF.
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16 |
                               (static_cast<std::uint32_t>(x) & 0xFFFFu));
}

struct ButtonMessages {
    std::uint8_t button;
    UINT down, up;
    // Both X buttons share one message pair, so only this high word tells them apart.
    WPARAM wParam;
};

constexpr ButtonMessages kButtonMessages[] = {
    {CKB_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
    {CKB_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
    {CKB_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
    {CKB_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WPARAM{XBUTTON1} << 16},
    {CKB_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WPARAM{XBUTTON2} << 16},
};

// Any verb but Press yields the up message; a button absent from the table yields none, and
// deliver then sends nothing.
std::optional<WindowMessage> buttonMessage(const Command& line) {
    for (const ButtonMessages& entry : kButtonMessages)
        if (entry.button == line.button)
            return WindowMessage{line.verb == Verb::Press ? entry.down : entry.up, entry.wParam, 0};
    return std::nullopt;
}

} // namespace

std::optional<WindowMessage> windowMessage(const Command& line) {
    switch (line.verb) {
    case Verb::Press:
    case Verb::Release:
        return buttonMessage(line);
    case Verb::HWheel:
    case Verb::VWheel:
        // The turn fills the high word as 16-bit two's complement, so -120 becomes 0xFF880000; the
        // low word stays 0.
        return WindowMessage{line.verb == Verb::HWheel ? UINT{WM_MOUSEHWHEEL} : UINT{WM_MOUSEWHEEL},
                             static_cast<WPARAM>(static_cast<std::uint32_t>(line.wheel) & 0xFFFFu)
                                 << 16,
                             packed16(line.x, line.y)};
    case Verb::Lose:
        return WindowMessage{WM_KILLFOCUS, 0, 0};
    case Verb::EndMode: // the one message that ends the mode
        return WindowMessage{WM_NCDESTROY, 0, 0};
    default:
        return std::nullopt;
    }
}

} // namespace zorreplay
