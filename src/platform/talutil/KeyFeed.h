// The keyboard's side of the message-fed mode: the keys' state as the window's messages left
// it, the key events and characters not taken yet, each with its place among the transitions,
// and the taps kept for sticky keys. Part of a manager's place (Feed); nothing is allocated.
#pragma once

#include "KeyEvents.h"

namespace talutil {

struct Feed;

// 256 flags, one per scan code.
class ScanSet {
public:
    bool has(unsigned char code) const { return (m_bits[code / 8] >> (code % 8) & 1) != 0; }
    void set(unsigned char code, bool on);
    void clear();
    bool operator==(const ScanSet& other) const;
    bool operator!=(const ScanSet& other) const { return !(*this == other); }
    // The first code whose flag differs from `other`'s; false when none does.
    bool firstDifference(const ScanSet& other, unsigned char& code) const;

private:
    unsigned char m_bits[32];
};

// The key events and characters not taken yet, oldest first. Each holds the number of the
// transition it came before: the transitions taken and waiting when its message arrived.
class KeyQueue {
public:
    static constexpr unsigned kCapacity = CKB_KEY_EVENT_CAPACITY;

    struct Entry {
        CKBKeyEvent event;
        unsigned beforeTransition;
    };

    void clear() { m_head = m_count = 0; }
    unsigned size() const { return m_count; }
    bool full() const { return m_count == kCapacity; }
    void push(const CKBKeyEvent& event, unsigned beforeTransition);
    const Entry& oldest() const { return m_items[m_head]; }
    void pop();
    // Those that came before a transition numbered above `number` now come before it.
    void comeBefore(unsigned number);

private:
    Entry& at(unsigned index) { return m_items[(m_head + index) % kCapacity]; }

    Entry m_items[kCapacity];
    unsigned m_head;
    unsigned m_count;
};

// A key message, as the window received it.
struct KeyMessage {
    DWORD time;
    unsigned char scanCode;
    unsigned char virtualKey;
    unsigned char modifiers;
    bool down;
};

struct Keys {
    bool events;              // SetKeyEvents
    bool sticky;              // SetStickyKeys
    bool text;                // SetTextInput
    bool resync;              // events were dropped: `reported` may not be `down`
    unsigned char leadByte;   // an ANSI window's lead byte waiting for its trail byte, or 0
    unsigned short surrogate; // a high surrogate waiting for its low one, or 0
    DWORD lastTime;           // of the latest key message, for a resync's events
    unsigned char lastModifiers;
    unsigned long dropped;          // events not kept past the capacity
    ScanSet down;                   // as the messages left the keys
    ScanSet reported;               // as the events kept leave them
    ScanSet pressed;                // pressed since the last snapshot, for sticky keys
    ScanSet taps;                   // and let go since
    unsigned char virtualKeys[256]; // each scan code's latest virtual key
    KeyQueue queue;
};

// Whether the message is one of the keyboard's or a character, which the key feed takes: true
// when it was (and is then taken whatever the settings).
bool feedKeyboardMessage(Feed& feed, UINT msg, WPARAM wParam, LPARAM lParam);
// The focus or the activation lost: every key held is released, and sticky keys keep none.
void releaseHeldKeys(Feed& feed);
// The transitions merged past their capacity: the key events after the newest transition kept
// now come before it, whose message is now the latest (`removed`: the newest was removed).
void keysAfterMerge(Feed& feed, bool removed);
// Steps waiting: key events and characters, and a resync still to come.
unsigned waitingKeySteps(const Feed& feed);
// The oldest key event due before the next transition (or, once every one is delivered, the
// next event of a resync); false when none is due.
bool takeKeyEvent(Feed& feed, CKBKeyEvent& event);
// Queues a recorded event as it was kept; false when the setting for its kind is off.
bool replayKeyEvent(Feed& feed, const CKBKeyEvent& event);
void addTaps(Feed& feed, unsigned char* scanCodes);

void setKeyEvents(Keys& keys, bool report);
void setStickyKeys(Keys& keys, bool sticky);
void setTextInput(Keys& keys, bool text);
// Every setting off and nothing waiting, as in a free place.
void clearKeys(Keys& keys);
// Whether any of the keyboard's settings is on.
inline bool asksForKeys(const Keys& keys) {
    return keys.events || keys.sticky || keys.text;
}

} // namespace talutil
