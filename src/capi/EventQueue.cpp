#include "EventQueue.h"

#include <cstring>

namespace zordll {

namespace {

bool carriesPosition(unsigned int code) {
    return (code >= IM_MOUSEMOVE && code <= IM_MBUTTONUP) ||
           (code >= IM_XBUTTON1DOWN && code <= IM_XBUTTON2UP);
}

// A 16-bit field of the packed position as the signed number it stands for.
int32_t signed16(uint32_t bits) {
    return bits >= 0x8000u ? static_cast<int32_t>(bits) - 0x10000 : static_cast<int32_t>(bits);
}

} // namespace

ZORDllEvent cEvent(unsigned int code, int value, unsigned int modifiers) {
    ZORDllEvent event = {code, value, modifiers, 0, 0};
    if (carriesPosition(code)) {
        const uint32_t bits = static_cast<uint32_t>(value);
        event.x = signed16(bits & 0xFFFFu);
        event.y = signed16(bits >> 16);
    }
    return event;
}

// The room holds every event a poll sends (kPollEvents), and a poll starts only with the
// queue empty.
void EventQueue::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    if (m_count < kPollEvents)
        m_events[m_count++] = {code, value, modifiers};
}

unsigned EventQueue::take(ZORDllEvent* events, unsigned stride, unsigned capacity) {
    const unsigned count = capacity < waiting() ? capacity : waiting();
    unsigned char* out = reinterpret_cast<unsigned char*>(events);
    for (unsigned i = 0; i < count; ++i, out += stride) {
        const StoredEvent& stored = m_events[m_next + i];
        const ZORDllEvent event = cEvent(stored.code, stored.value, stored.modifiers);
        std::memcpy(out, &event, sizeof event);
        std::memset(out + sizeof event, 0, stride - sizeof event);
    }
    m_next += count;
    if (m_next == m_count)
        m_count = m_next = 0;
    return count;
}

} // namespace zordll
