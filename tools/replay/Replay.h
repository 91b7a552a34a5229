// Drives the input module through a session on the simulated platform, one poll at a time.
#pragma once

#include <ZORDll/replay/ZORReplay.h>

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <array>
#include <cstdint>
#include <vector>

namespace zorreplay {

struct SinkEvent {
    unsigned int code;
    int value;
    unsigned int modifiers;
};

struct KeyChange {
    std::uint8_t code;
    bool down;
};

// What one poll did: the keys the module's keyboard state changed, then the sink's events.
struct PollReport {
    std::uint64_t poll; // 1 for the first
    std::uint64_t line; // of the session file
    const SessionState& input;
    const std::vector<KeyChange>& keys;
    const std::vector<SinkEvent>& events;
};

class PollObserver {
public:
    virtual void onPoll(const PollReport& report) = 0;

protected:
    ~PollObserver() = default;
};

// Keeps the events of the current poll; room is reserved so that delivery allocates nothing.
class CollectingSink final : public ZORInputSink {
public:
    CollectingSink() { events.reserve(16); }
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        events.push_back({code, value, modifiers});
    }
    std::vector<SinkEvent> events;
};

// One input device with a keyboard, a mouse, a sink and a keyboard manager, stepped through a
// session: each step makes one poll and reports the keys that changed and the sink's events
// to every observer.
class Replayer final {
public:
    // Initialises the device on the session's desktop: call after the session is open. The
    // window's messages the session holds go to the keyboard manager, as a host's window
    // procedure gives them; `extraButtons` asks it for X1, X2 and the horizontal wheel.
    Replayer(zorreplay::Session& session, int precision, bool extraButtons,
             std::vector<PollObserver*> observers);
    ~Replayer();
    // False when the device could not be initialised.
    bool ready() const { return m_ready; }
    // One poll; false at the end of the session or on a problem.
    bool step();

private:
    void collectKeyChanges();

    Session& m_session;
    std::vector<PollObserver*> m_observers;
    CollectingSink m_sink;
    CKBManager m_kbManager;
    ZORInputDevice m_device;
    bool m_ready = false;
    std::array<char, 256> m_keyState{}; // the module's keyboard state at the last poll
    std::vector<KeyChange> m_keyChanges;
};

} // namespace zorreplay
