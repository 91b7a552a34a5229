// The message-fed mode of keyboard managers. A manager's layout is its key array alone, so
// the state of the mode lives here, in a fixed table of places keyed by the manager's
// address: the buttons as the window's messages left them, and the transitions Refresh has
// not presented yet. Nothing is allocated.
#pragma once

#include <ZORDll/ZORPlatform.h>

#include <atomic>

namespace talutil {

// One presented step: the five buttons and the three modifier keys, a bit each.
enum StepBit : unsigned char {
    kLeft = 0x01,
    kRight = 0x02,
    kMiddle = 0x04,
    kX1 = 0x08,
    kX2 = 0x10,
    kShift = 0x20,
    kControl = 0x40,
    kAlt = 0x80,
};
constexpr unsigned char kButtonBits = kLeft | kRight | kMiddle | kX1 | kX2;

// Transitions not yet presented, oldest first. Once full, a new transition replaces the
// newest one kept, so the queue always ends in the buttons' latest state.
class StepQueue {
public:
    static constexpr unsigned kCapacity = 32;

    void clear() { m_head = m_count = 0; }
    void push(unsigned char step);
    // The oldest step; false when none is waiting.
    bool pop(unsigned char& step);

private:
    unsigned char& at(unsigned index) { return m_steps[(m_head + index) % kCapacity]; }

    unsigned char m_steps[kCapacity];
    unsigned m_head;
    unsigned m_count;
};

// One manager's place in the table.
struct Feed {
    std::atomic<const void*> owner; // the manager; null while the place is free
    HWND window;                    // the window whose messages feed it
    HWND captured;                  // the window it captured the mouse for, or null
    unsigned char buttons;          // as the latest message left them
    StepQueue steps;
};

constexpr int kFeeds = 8;

// The manager's place, or null when it is not in the mode.
Feed* findFeed(const void* manager);
// A free place, now the manager's and fed by `window`; null when every place is taken.
Feed* claimFeed(const void* manager, HWND window);
// Gives up the capture the feed took and frees its place.
void endFeed(Feed& feed);

// Takes one message of the feed's window.
void feedMessage(Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam);

// What this Refresh presents: the oldest waiting step (true), or the latest buttons with no
// modifier bits (false).
bool nextStep(Feed& feed, unsigned char& step);

} // namespace talutil
