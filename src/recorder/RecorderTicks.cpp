// The tick each poll is written with. The module reads the tick count when it times a
// release, before it sends the release, and decides the double click from it; the replay
// gives every tick read of a poll the poll's tick. So a poll with a release is written with
// the tick read while the release is delivered, or, when the clock moved between the two
// reads and that tick would decide the double click otherwise, the nearest earlier one that
// decides it as the module did.
#include <ZORDll/ZORRecorder.h>

void ZORRecorder::ForwardingSink::OnInputMessage(unsigned int code, int value,
                                                 unsigned int modifiers) {
    m_recorder.Deliver(code, value, modifiers);
}

void ZORRecorder::Deliver(unsigned int code, int value, unsigned int modifiers) {
    if (IsOpen()) {
        ++m_events;
        Release* release = code == IM_LBUTTONUP || code == IM_LBUTTONDBLCLK   ? &m_left
                           : code == IM_RBUTTONUP || code == IM_RBUTTONDBLCLK ? &m_right
                                                                              : 0;
        if (release && (code == IM_LBUTTONUP || code == IM_RBUTTONUP)) {
            // A release of a transition's step is timed by its message, which the file
            // holds: the replay's clock then starts from that time.
            if (m_inTransitionStep) {
                release->started = true;
                release->last = m_stepTime;
            } else {
                release->seen = true;
                release->doubleClick = false;
                release->deliveredAt = ::GetTickCount();
            }
        } else if (release && !m_inTransitionStep) {
            release->doubleClick = true;
        }
    }
    if (m_hostSink)
        m_hostSink->OnInputMessage(code, value, modifiers);
}

// Whether the poll, written with this tick, replays each of its releases as the module
// decided it. The replay's first release of a button is never a double click.
bool ZORRecorder::ReplaysAlike(DWORD tick) const {
    const Release* const releases[] = {&m_left, &m_right};
    for (const Release* release : releases) {
        if (!release->seen)
            continue;
        const bool doubleClick = release->started && tick != release->last &&
                                 DWORD(tick - release->last) < m_doubleClickTime;
        if (doubleClick != release->doubleClick)
            return false;
    }
    return true;
}

DWORD ZORRecorder::PollTick() {
    const DWORD now = ::GetTickCount();
    if (!m_left.seen && !m_right.seen)
        return now;
    // Not before the previous poll's tick, not after the last release was delivered.
    const DWORD upper = m_right.seen ? m_right.deliveredAt : m_left.deliveredAt;
    const DWORD lower = m_started ? m_tick : m_left.seen ? m_left.deliveredAt : upper;
    const DWORD candidates[] = {upper,
                                m_left.deliveredAt,
                                m_left.last + m_doubleClickTime - 1,
                                m_left.last,
                                m_right.last + m_doubleClickTime - 1,
                                m_right.last};
    DWORD tick = upper;
    bool found = false;
    for (const DWORD candidate : candidates) {
        const DWORD offset = candidate - lower;
        if (offset > DWORD(upper - lower) || !ReplaysAlike(candidate))
            continue;
        if (!found || offset > DWORD(tick - lower))
            tick = candidate;
        found = true;
    }
    Release* const releases[] = {&m_left, &m_right};
    for (Release* release : releases) {
        if (release->seen) {
            release->started = true;
            release->last = tick;
        }
        release->seen = false;
    }
    return tick;
}
