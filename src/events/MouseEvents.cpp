#include "MouseEvents.h"

namespace zordll {

// The first release in the process starts the clock with its own tick, so it is never a
// double click, even when the tick count moves on during the poll. The difference is
// unsigned, so a tick count that wrapped past 2^32 still times correctly.
bool releaseIsDoubleClick(ReleaseClock& clock, DWORD doubleClickTime, DWORD now) {
    if (!clock.started) {
        clock.last = now;
        clock.started = true;
    }
    const bool doubleClick = now != clock.last && DWORD(now - clock.last) < doubleClickTime;
    clock.last = now;
    return doubleClick;
}

} // namespace zordll
