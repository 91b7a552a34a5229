// The keyboard's side of the message fuzzer's model, written from the documented behaviour
// (CKBManager::SetKeyEvents, SetStickyKeys and SetTextInput), with none of the module's code:
// which key events and characters a manager in the message-fed mode keeps of the window's
// keyboard messages, where among the transitions each comes, and the taps sticky keys keep.
#pragma once

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace msgmodel {

// A key message the window will receive next, as the thread's queue holds it.
struct NextKey {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
};

// A key event or character kept: its event's code and value, the Shift, Ctrl and Alt bits
// (CKBModifierKey) at its message, and the number of the transition it came before.
struct KeyEvent {
    unsigned int code;
    int value;
    unsigned char modifiers;
    unsigned before;
};

class KeyModel {
public:
    void setKeyEvents(bool on);
    void setStickyKeys(bool on);
    void setTextInput(bool on);
    bool keyEvents() const { return m_events; }
    bool stickyKeys() const { return m_sticky; }
    bool textInput() const { return m_text; }

    // A message of the mode's window, at `time` with these modifier keys, `next` the key
    // message after it in the queue, before the transition numbered `number`: true when it was
    // the keyboard's or a character, whatever the settings.
    bool message(UINT msg, WPARAM wParam, LPARAM lParam, DWORD time, unsigned char modifiers,
                 const std::optional<NextKey>& next, unsigned number);
    bool anyDown() const { return m_down.any(); }
    // The focus or the activation lost: every key held released.
    void loseFocus(DWORD time, unsigned char modifiers, unsigned number);
    // The transitions merged past their bound: those after `number` now come before it.
    void comeBefore(unsigned number);
    // Takes the events due before the transition numbered `number`, in order; with no
    // transition left (`last`), also those of a resync after a drop.
    void take(unsigned number, bool last, std::vector<KeyEvent>& out);
    // A recorded key event or character, queued as it was kept when its setting is on.
    void replay(unsigned int code, int value, unsigned char modifiers, unsigned number);
    // Key events and characters waiting, and a resync to come.
    unsigned waiting() const;
    unsigned long dropped() const { return m_dropped; }
    // A successful read of the keyboard: the taps since the last one, down in the bytes.
    void addTaps(std::array<BYTE, 256>& scanCodes);
    // Ending the mode forgets every setting and key.
    void clear() { *this = KeyModel(); }

private:
    struct Message {
        DWORD time;
        unsigned char modifiers;
        unsigned number;
    };
    void key(UINT msg, WPARAM wParam, LPARAM lParam, const Message& m,
             const std::optional<NextKey>& next);
    void press(unsigned char code, unsigned char vk, const Message& m);
    void release(unsigned char code, const Message& m, bool tapped);
    void keep(unsigned int code, int value, unsigned char scanCode, const Message& m);
    void queueKey(unsigned int code, unsigned char scanCode, const Message& m);
    void unit(unsigned unit, const Message& m);
    void character(unsigned codePoint, const Message& m);
    void forget();

    bool m_events = false, m_sticky = false, m_text = false;
    std::bitset<256> m_down, m_reported, m_pressed, m_taps;
    std::array<unsigned char, 256> m_vk{}; // each scan code's latest virtual key
    unsigned m_surrogate = 0;
    bool m_resync = false;
    unsigned char m_lastModifiers = 0;
    unsigned long m_dropped = 0;
    std::deque<KeyEvent> m_queue;
};

} // namespace msgmodel
