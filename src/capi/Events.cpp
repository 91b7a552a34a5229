// One poll, and the events it sent, into the host's array.
#include "Handle.h"

using zordll::given;

namespace {

// Whether the host's array is one these events can be written into.
int32_t checkArray(const ZORDllEvent* events, uint32_t eventSize, uint32_t capacity) {
    // A null array is accepted as long as capacity is 0. The event size below is still checked in
    // that case.
    if (capacity && !events)
        return ZORDLL_ERROR_ARGUMENT;
    // The structure is 20 bytes, so an eventSize of 16 is refused while 20 or 24 passes; the
    // host's own size goes on to the queue with the array.
    return eventSize < sizeof(ZORDllEvent) ? ZORDLL_ERROR_STRUCT_SIZE : ZORDLL_OK;
}

int32_t takeEvents(zordll::Handle& input, ZORDllEvent* events, uint32_t eventSize,
                   uint32_t capacity, uint32_t& written) {
    // The queue is asked what is waiting only after the take, so the result tells of events left
    // over, not of those just written.
    written = input.events.take(events, eventSize, capacity);
    return input.events.waiting() ? ZORDLL_MORE_EVENTS : ZORDLL_OK;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_poll(ZORDllInput* input, ZORDllEvent* events, uint32_t eventSize,
                                        uint32_t capacity, uint32_t* written) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, written))
        return ZORDLL_ERROR_ARGUMENT;
    *written = 0;
    // The array is checked before the device is polled, so a refused call leaves the device and
    // the queue as they were.
    if (const int32_t problem = checkArray(events, eventSize, capacity))
        return problem;
    // Events left from an earlier poll have to be fetched with zordll_input_events first. Until
    // then no new poll is made, and the host sees 0 written.
    if (handle->events.waiting())
        return ZORDLL_ERROR_EVENTS_WAITING;
    // The device reports through the recorder into the handle's queue, which is why the take comes
    // after this call.
    handle->device.DealMouse();
    return takeEvents(*handle, events, eventSize, capacity, *written);
}

int32_t ZORDLL_C_CALL zordll_input_events(ZORDllInput* input, ZORDllEvent* events,
                                          uint32_t eventSize, uint32_t capacity,
                                          uint32_t* written) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, written))
        return ZORDLL_ERROR_ARGUMENT;
    *written = 0;
    if (const int32_t problem = checkArray(events, eventSize, capacity))
        return problem;
    // No device call is made here, so a host can repeat this until the result is no longer
    // ZORDLL_MORE_EVENTS.
    return takeEvents(*handle, events, eventSize, capacity, *written);
}

int32_t ZORDLL_C_CALL zordll_input_waiting_events(ZORDllInput* input, uint32_t* waiting) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, waiting))
        return ZORDLL_ERROR_ARGUMENT;
    *waiting = handle->events.waiting();
    return ZORDLL_OK;
}
