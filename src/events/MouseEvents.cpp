#include "MouseEvents.h"

namespace zordll {

namespace {

// The bit of one modifier key, or 0 while it is up.
unsigned int modifierBit(const BYTE* keys, int vk, unsigned int bit) {
    return keyDown(keys, vk) ? bit : 0u;
}

} // namespace

unsigned int modifiersOf(const BYTE* keys) {
    return modifierBit(keys, VK_LBUTTON, IMF_LBUTTON) | modifierBit(keys, VK_RBUTTON, IMF_RBUTTON) |
           modifierBit(keys, VK_MBUTTON, IMF_MBUTTON) | modifierBit(keys, VK_CONTROL, IMF_CONTROL) |
           modifierBit(keys, VK_SHIFT, IMF_SHIFT) | modifierBit(keys, VK_MENU, IMF_ALT);
}

// The first release in the process starts the clock with its own tick, so it is never a
// double click, even when the tick count moves on during the poll. The difference is
// unsigned, so a tick count that wrapped past 2^32 still times correctly.
bool releaseIsDoubleClick(ReleaseClock& clock, DWORD doubleClickTime) {
    const DWORD now = ::GetTickCount();
    if (!clock.started) {
        clock.last = now;
        clock.started = true;
    }
    const bool doubleClick = now != clock.last && DWORD(now - clock.last) < doubleClickTime;
    clock.last = now;
    return doubleClick;
}

} // namespace zordll
