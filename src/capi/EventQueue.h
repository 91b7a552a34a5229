// The events of a C handle's poll, kept for the host to take into its own array: the sink the
// handle's device reports to. Its room, fixed, is the most one poll can send, so that no event
// is ever lost and nothing is allocated after the handle is made.
#pragma once

#include <ZORDll/ZORInput.h>
#include <ZORDll/zordll.h>

#include <TalUtil/KBManager.h>

namespace zordll {

// The most events one DealMouse call sends. It delivers at most twice the manager's bound of
// transitions (those waiting and those a message pump adds meanwhile), each after a motion step
// (a drag pair, or a move) and as a step of its own (a drag pair, the horizontal wheel, two
// releases with their double clicks, the middle button, X1 and X2), and at most twice its bound
// of key events and characters, an event each; then the call's own step (a drag pair, the
// wheel, two releases with their double clicks, the middle button; the move is sent only
// without a drag or a wheel).
constexpr unsigned kMotionStepEvents = 2;
constexpr unsigned kTransitionStepEvents = 2 + 1 + 4 + 1 + 2;
constexpr unsigned kOwnStepEvents = 2 + 1 + 4 + 1;
constexpr unsigned kPollEvents =
    2 * CKB_TRANSITION_CAPACITY * (kMotionStepEvents + kTransitionStepEvents) +
    2 * CKB_KEY_EVENT_CAPACITY + kOwnStepEvents;

// One event as the sink received it.
struct StoredEvent {
    unsigned int code;
    int value;
    unsigned int modifiers;
};

// The sink; its room, kPollEvents events, is the handle's, after everything a poll reads.
class EventQueue : public ZORInputSink {
public:
    explicit EventQueue(StoredEvent* room) : m_events(room) {}

    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override;

    unsigned waiting() const { return m_count - m_next; }
    // Moves up to `capacity` of the oldest waiting events into the host's array, whose
    // elements are `stride` bytes apart; returns how many.
    unsigned take(ZORDllEvent* events, unsigned stride, unsigned capacity);

private:
    StoredEvent* m_events;
    unsigned m_count = 0; // stored since the queue was last empty
    unsigned m_next = 0;  // the first not taken yet
};

// The event as the C interface gives it: the position unpacked for the codes that carry one.
ZORDllEvent cEvent(unsigned int code, int value, unsigned int modifiers);

} // namespace zordll
