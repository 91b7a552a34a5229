// The message-fed mode of keyboard managers. A manager's layout is its key array alone, so
// the state of the mode lives here, in a fixed table of places keyed by the manager's
// address: the buttons as the window's messages left them, and the transitions not taken
// yet, each with its message's position and time. Nothing is allocated.
#pragma once

#include "FrameFeed.h"
#include "KeyFeed.h"

#include <TalUtil/KBManager.h>

#include <atomic>

namespace talutil {

constexpr unsigned char kButtonBits =
    CKB_LBUTTON | CKB_RBUTTON | CKB_MBUTTON | CKB_XBUTTON1 | CKB_XBUTTON2;

// Transitions not taken yet, oldest first, each with the turn of the vertical wheel it brings
// (a frame from messages), which CKBTransition has no field for. Once full, a new transition
// merges into the newest one kept, so the queue always ends in the buttons' latest state.
class TransitionQueue {
public:
    static constexpr unsigned kCapacity = CKB_TRANSITION_CAPACITY;

    void clear() { m_head = m_count = m_taken = 0; }
    unsigned size() const { return m_count; }
    // How many were taken since the mode started, wrapping: with size(), the number the next
    // transition will have, by which the key events are placed among them.
    unsigned taken() const { return m_taken; }
    unsigned next() const { return m_taken + m_count; }
    // The oldest transition; only while one is waiting.
    const CKBTransition& oldest() const { return m_items[m_head]; }
    // Adds a transition; how many transitions lost their own step to make room (0 to 2).
    unsigned push(const CKBTransition& transition, int turn = 0);
    // The oldest transition and its vertical turn; false when none is waiting.
    bool pop(CKBTransition& transition, int& turn);

private:
    unsigned slot(unsigned index) const { return (m_head + index) % kCapacity; }
    unsigned mergeIntoNewest(const CKBTransition& transition, int turn);

    CKBTransition m_items[kCapacity];
    int m_turns[kCapacity];
    unsigned m_head;
    unsigned m_count;
    unsigned m_taken;
};

// One manager's place in the table.
struct Feed {
    std::atomic<const void*> owner; // the manager; null while the place is free
    HWND window;                    // the window whose messages feed it; null until the first
    HWND captured;                  // the window it captured the mouse for, or null
    unsigned char buttons;          // as the latest message left them
    bool extraButtons;              // SetExtraButtons
    FrameFeed frame;                // SetFrameFromMessages, and what the messages tell for it
    unsigned long dropped;          // transitions that lost their own step to the capacity
    CKBTransitionObserver observer;
    void* observerContext;
    TransitionQueue transitions;
    Keys keys; // the keyboard's messages and characters (KeyFeed.h)
};

constexpr int kFeeds = 8;

// Places taken: while none is, a manager outside the mode finds that out without a call.
extern std::atomic<int> g_claimed;

// The manager's place among the places taken, or null.
Feed* searchFeeds(const void* manager);

// The manager's place, or null when it has none.
inline Feed* findFeed(const void* manager) {
    return g_claimed.load(std::memory_order_relaxed) ? searchFeeds(manager) : nullptr;
}
// The steps waiting for DealMouse: the transitions, and the key events and characters.
inline unsigned waitingSteps(const Feed& feed) {
    return feed.transitions.size() + waitingKeySteps(feed);
}
// A free place, now the manager's, with no window yet; null when every place is taken.
Feed* claimFeed(const void* manager);
// Gives up the capture the feed took and frees its place, telling the observer and the
// manager's follower, when asked to, that the mode ended.
void endFeed(Feed& feed, bool tellObserver);
// Frees every place, with no platform call and no word to the observers: the table as a
// fresh process has it (zorsim::reset() on the simulation).
void forgetFeeds();

// Gives back the capture the feed took, once every button it holds the capture for is up.
void settleCapture(Feed& feed);

// The Shift, Ctrl and Alt bits (CKBModifierKey) of the thread's state now (GetKeyState).
unsigned char modifiersNow();

// Takes one message of the feed's window.
void feedMessage(Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam);

// A mouse message's own position: its lParam, in the window's client coordinates, turned
// into screen coordinates; false, with the client coordinates in `at`, when that fails.
bool toScreen(HWND window, LPARAM lParam, POINT& at);
// Where the thread's current message happened (GetMessagePos), for what has no position of
// its own or, as the wheels under Wine, one in coordinates that differ between platforms.
POINT messagePos();

} // namespace talutil
