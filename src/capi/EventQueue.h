// The events of a C handle's poll, kept for the host to take into its own array: the sink the
// handle's device reports to. Its room, fixed, is the most one poll can send, so that no event
// is ever lost and nothing is allocated after the handle is made.
#pragma once

#include <ZORDll/ZORInput.h>
#include <ZORDll/zordll.h>

#include <TalUtil/KBManager.h>

namespace zordll {

// The most events one DealMouse call of a handle sends. Its sink is the queue, which runs no
// host code, so no message is pumped while it delivers: it delivers at most the manager's bound
// of transitions, those waiting when it begins, each after a motion step (a drag pair, or a
// move) and as a step of its own (a drag pair, the horizontal wheel, two releases with their
// double clicks, the middle button, X1 and X2); at most the bound of key events and characters,
// an event each, and after some were dropped one more for each scan code whose reported state
// is not the keyboard's; then the call's own step (a drag pair, the wheel, two releases with
// their double clicks, the middle button; the move is sent only without a drag or a wheel).
// 26,888 events of 12 bytes, 322,656 bytes.
constexpr unsigned kMotionStepEvents = 2;
constexpr unsigned kTransitionStepEvents = 2 + 1 + 4 + 1 + 2;
constexpr unsigned kOwnStepEvents = 2 + 1 + 4 + 1;
constexpr unsigned kKeyResyncEvents = 256;
constexpr unsigned kPollEvents =
    CKB_TRANSITION_CAPACITY * (kMotionStepEvents + kTransitionStepEvents) + CKB_KEY_EVENT_CAPACITY +
    kKeyResyncEvents + kOwnStepEvents;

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
