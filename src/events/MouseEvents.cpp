#include "MouseEvents.h"

namespace zordll {

namespace {

struct ModifierKey {
    int vk;
    unsigned int bit;
};

constexpr ModifierKey kModifierKeys[] = {
    {VK_LBUTTON, IMF_LBUTTON}, {VK_RBUTTON, IMF_RBUTTON}, {VK_MBUTTON, IMF_MBUTTON},
    {VK_CONTROL, IMF_CONTROL}, {VK_SHIFT, IMF_SHIFT},     {VK_MENU, IMF_ALT},
};

} // namespace

unsigned int modifiersOf(const BYTE* keys) {
    unsigned int modifiers = 0;
    for (const ModifierKey& key : kModifierKeys)
        if (keyDown(keys, key.vk))
            modifiers |= key.bit;
    return modifiers;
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
