/*
 * Holds the events one poll of the device sends until the host takes them in order, as many at a
 * time as its array has room for. Events are stored raw and converted to the C layout only when
 * taken. Two indices mark the stored and the taken ends, and both go back to zero once everything
 * is taken.
 */
#include "EventQueue.h"

#include "../events/MouseEvents.h"

#include <cstring>

namespace zordll {

ZORDllEvent cEvent(unsigned int code, int value, unsigned int modifiers) {
    ZORDllEvent event = {code, value, modifiers, 0, 0};
    // Other codes keep x and y at 0; the packed number stays in value either way.
    if (carriesPosition(code)) {
        const POINT at = unpackPosition(value);
        event.x = at.x;
        event.y = at.y;
    }
    return event;
}

// The room holds every event a poll sends (kPollEvents), and a poll starts only with the
// queue empty.
void EventQueue::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    if (m_count < kPollEvents)
        m_events[m_count++] = {code, value, modifiers};
}

// The stride must be at least the size of an event, or the subtraction that gives the padding
// length wraps round. With 5 stored and a capacity of 3, the first call moves 3 and leaves m_next
// at 3; the second moves 2, and both indices return to 0.
unsigned EventQueue::take(ZORDllEvent* events, unsigned stride, unsigned capacity) {
    const unsigned count = capacity < waiting() ? capacity : waiting();
    unsigned char* out = reinterpret_cast<unsigned char*>(events);
    for (unsigned i = 0; i < count; ++i, out += stride) {
        const StoredEvent& stored = m_events[m_next + i];
        const ZORDllEvent event = cEvent(stored.code, stored.value, stored.modifiers);
        // Copied as bytes because the host's stride may leave an element at an address not aligned
        // for the structure.
        std::memcpy(out, &event, sizeof event);
        // A host with a larger event structure finds the fields unknown here zeroed, not left with
        // old contents.
        std::memset(out + sizeof event, 0, stride - sizeof event);
    }
    m_next += count;
    if (m_next == m_count)
        m_count = m_next = 0;
    return count;
}

} // namespace zordll
