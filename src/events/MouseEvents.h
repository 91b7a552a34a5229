// The arithmetic of mouse event translation, free of any device state.
#pragma once

#include <ZORDll/ZORInput.h>

#include "../core/ModuleState.h"

#include <cstdint>

namespace zordll {

// Reinterprets a 32-bit pattern as the signed value with the same bits.
constexpr int asSigned32(std::uint32_t bits) {
    return bits <= 0x7FFFFFFFu ? static_cast<int>(bits)
                               : static_cast<int>(bits - 0x80000000u) + INT32_MIN;
}

// Screen x in the low 16 bits, screen y in the high 16 bits.
constexpr int packPosition(POINT p) {
    return asSigned32((static_cast<std::uint32_t>(p.y) << 16) |
                      (static_cast<std::uint32_t>(p.x) & 0xFFFFu));
}

// A 16-bit field of a packed position as the signed coordinate it stands for.
constexpr LONG signed16(std::uint32_t bits) {
    return bits >= 0x8000u ? static_cast<LONG>(bits) - 0x10000 : static_cast<LONG>(bits);
}

// The position packPosition packed: the low 16 bits of each coordinate, sign-extended.
constexpr POINT unpackPosition(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {signed16(bits & 0xFFFFu), signed16(bits >> 16)};
}

// Whether an event's value is a packed position, not a drag delta, a wheel turn, a key or a
// character.
constexpr bool carriesPosition(unsigned int code) {
    return code != IM_DRAGX && code != IM_DRAGY && code != IM_WHEEL && code != IM_HWHEEL &&
           (code < IM_KEYDOWN || code > IM_CHAR);
}

// The difference of two coordinates, wrapped to 32 bits as the event value.
constexpr int delta(LONG from, LONG to) {
    return asSigned32(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}

constexpr std::int64_t distance(LONG a, LONG b) {
    return a > b ? std::int64_t{a} - b : std::int64_t{b} - a;
}

// A move counts only when both axes moved by more than the threshold.
constexpr bool movedPast(POINT from, POINT to, int threshold) {
    return distance(from.x, to.x) > threshold && distance(from.y, to.y) > threshold;
}

// The keyboard manager counts a key as down when any of its high four bits is set.
constexpr bool keyDown(const BYTE* keys, int vk) {
    return (keys[vk] & 0xF0) != 0;
}

// The bit of one modifier key, or 0 while it is up.
constexpr unsigned int modifierBit(const BYTE* keys, int vk, unsigned int bit) {
    return keyDown(keys, vk) ? bit : 0u;
}

// The modifier bits of every event of one DealMouse call, one comparison per key. Inline, as
// DealMouse computes them right after the keyboard manager's platform call.
constexpr unsigned int modifiersOf(const BYTE* keys) {
    return modifierBit(keys, VK_LBUTTON, IMF_LBUTTON) | modifierBit(keys, VK_RBUTTON, IMF_RBUTTON) |
           modifierBit(keys, VK_MBUTTON, IMF_MBUTTON) | modifierBit(keys, VK_CONTROL, IMF_CONTROL) |
           modifierBit(keys, VK_SHIFT, IMF_SHIFT) | modifierBit(keys, VK_MENU, IMF_ALT);
}

// Times a release at `now` against the previous one of the same button; true for a double
// click.
bool releaseIsDoubleClick(ReleaseClock& clock, DWORD doubleClickTime, DWORD now);

} // namespace zordll
