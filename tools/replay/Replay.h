// Drives the input module through the simulated platform, one poll at a time.
#pragma once

#include "SessionState.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <array>
#include <bitset>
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

struct ReplaySettings {
    int precision = 0;
    unsigned int doubleClickTime = 500;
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

// Owns the simulated desktop and one input device with a keyboard, a mouse, a sink and a
// keyboard manager. Each poll sets the desktop from the session's state, then calls
// GainKeyBoardState and DealMouse and reports to every observer.
class Replayer final : public SessionVisitor {
public:
    Replayer(const ReplaySettings& settings, std::vector<PollObserver*> observers);
    // False when the device could not be initialised.
    bool ready() const { return m_ready; }
    void poll(const SessionState& input, std::uint64_t line) override;

private:
    void setDesktop(const SessionState& input);
    void collectKeyChanges();

    HWND m_window;
    std::vector<PollObserver*> m_observers;
    CollectingSink m_sink;
    CKBManager m_kbManager;
    ZORInputDevice m_device;
    bool m_ready = false;
    std::array<std::uint8_t, 256> m_vk{}; // as last set on the desktop
    std::bitset<256> m_scan;              // as last set on the desktop
    std::array<char, 256> m_keyState{};   // the module's keyboard state at the last poll
    std::vector<KeyChange> m_keyChanges;
};

} // namespace zorreplay
