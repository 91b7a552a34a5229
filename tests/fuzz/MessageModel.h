// A small model of the message-fed mode, written from its documented behaviour (the public
// headers' account of CKBManager::OnWindowMessage, SetFrameFromMessages and
// ZORInputDevice::DealMouse), with none of the module's code: what a manager keeps of each
// window message, what the capture does, what a frame made from the messages takes from them,
// which platform calls each DealMouse makes and which events it must send, in which order,
// with which values and modifier bits. The message fuzzer runs it beside the module and
// compares the two.
#pragma once

#include "CheckedHost.h"
#include "FeedRules.h"
#include "KeyModel.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace msgmodel {

using zorcheck::Event;

// What GetMessageTime and GetMessagePos answer while a message is handled.
struct Stamp {
    DWORD time;
    POINT pos;
};

// The packed position of an event: x in the low 16 bits, y in the high 16 bits.
int packed(POINT p);

// What stands, among the transitions an observer receives, for the end of the mode (which
// it is told of with a null transition): no transition has these buttons.
inline CKBTransition modeEndedMark() {
    CKBTransition mark{};
    mark.buttons = 0xFF;
    return mark;
}

class Model {
public:
    // The device polls with the mouse device open (its wheel) or not, with this threshold
    // and double-click time. Its release clocks start at `releasedAt`, as the harness leaves
    // them after its first clicks.
    Model(bool mouse, int precision, DWORD doubleClickTime, DWORD releasedAt, POINT cursor);

    // The desktop, as the harness sets it.
    void setKey(BYTE vk, BYTE value) { m_keys[vk] = value; }
    void setCursor(POINT at) { m_cursor = at; }
    void advanceTicks(DWORD ticks) { m_ticks += ticks; }
    DWORD ticks() const { return m_ticks; }
    void setClientOrigin(HWND window, POINT origin);
    void turnWheel(LONG dz) { m_wheel += dz; }
    // What a message handled the moment it arrives is stamped with.
    Stamp now() const { return {m_ticks, m_cursor}; }

    // The manager.
    // Whether the message, at this moment, makes a transition.
    bool makesTransition(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) const;
    // Whether the message has the manager call ClientToScreen, or TrackMouseEvent.
    bool placesOnScreen(HWND window, UINT msg) const;
    bool asksForLeaving(HWND window, UINT msg) const;
    // One message to the manager; `screenFails`, `trackFails`: ClientToScreen or
    // TrackMouseEvent fails for it; `next`: the key message after it in the thread's queue.
    void message(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, Stamp stamp,
                 bool screenFails = false, bool trackFails = false,
                 const std::optional<NextKey>& next = std::nullopt);
    // The host moves the mouse capture (null: ReleaseCapture).
    void hostCapture(HWND window);
    void setExtraButtons(bool report);
    void setFrame(bool on);
    // What GetFocus answers.
    void setFocusWindow(HWND window) { m_focusWindow = window; }
    KeyModel& keys() { return m_keyModel; }
    // A recorded key event or character, after every transition waiting.
    void replayKeyEvent(unsigned int code, int value, unsigned char modifiers) {
        m_keyModel.replay(code, value, modifiers, m_taken + static_cast<unsigned>(m_queue.size()));
    }
    const KeyModel& keys() const { return m_keyModel; }
    void observe(bool on);
    void endMode();

    bool inMode() const { return m_window != nullptr; }
    HWND window() const { return m_window; }
    bool extraButtons() const { return m_extras; }
    bool frameSetting() const { return m_frame.on; }
    unsigned char buttons() const { return m_buttons; }
    const std::deque<zorcheck::Turned>& waiting() const { return m_queue; }
    unsigned long dropped() const { return m_dropped; }
    HWND capture() const { return m_capture; }
    // Transitions the observer received since the last call.
    std::vector<CKBTransition> takeObserved();

    // The device.
    void setPrecision(int precision) { m_precision = precision; }
    // The platform calls the next DealMouse makes: GetCursorPos, GetKeyboardState, the mouse's
    // GetDeviceState.
    struct Asks {
        bool cursor, keys, mouse;
    };
    Asks nextPollAsks() const;
    // One DealMouse: its events; `cursorFails`, `keyStateFails`: GetCursorPos or
    // GetKeyboardState fails in it.
    std::vector<Event> dealMouse(bool cursorFails, bool keyStateFails);
    // The second oracle: the button events (all but moves and drags) a host that polls after
    // every message gets from the transitions the last dealMouse delivered, and then from its
    // own step; none when the mode ended, transitions were dropped past the capacity or the
    // extra buttons were switched since the poll before, where the two are known to differ.
    const std::optional<std::vector<Event>>& reference() const { return m_reference; }
    static std::vector<Event> buttonEvents(const std::vector<Event>& events);
    POINT cursorSeen() const { return m_seen; }
    bool chord() const { return m_chord; }

private:
    struct Clock {
        DWORD last;
    };
    // What one step of a DealMouse call sees.
    struct Step {
        POINT from, to;
        unsigned int modifiers;
        unsigned int wheelCode; // IM_WHEEL or IM_HWHEEL
        int wheel;
        DWORD releaseTime;
        unsigned char pressed, released; // of the extra buttons, when reported
        int turn = 0;                    // a transition's vertical turn, sent as IM_WHEEL
    };
    enum class Focus { Unknown, Held, Lost };
    // What a frame made from the messages keeps: the setting, the cursor, the focus and the
    // thread's key state as it was last copied.
    struct Frame {
        bool on = false;
        bool cursorKnown = false;
        bool tracking = false;
        bool keysStale = true;
        bool keysRead = false;
        Focus focus = Focus::Unknown;
        POINT cursor{0, 0};
        std::array<BYTE, 256> keys{};
    };

    // The manager's side.
    void changeButtons(unsigned char buttons, unsigned char changed, POINT at, Stamp stamp);
    void push(unsigned char buttons, POINT at, int hwheel, Stamp stamp, int turn = 0);
    void frameMessage(UINT msg, LPARAM lParam, Stamp stamp, bool screenFails, bool trackFails);
    void placeCursor(POINT at, bool onScreen, bool trackFails);
    bool focusHeld();
    bool focusWouldBeHeld() const;
    bool keysKept() const;
    static POINT messagePos(Stamp stamp);
    void moveCapture(HWND window);
    void takeCapture();
    void giveBackCapture();
    unsigned char modifierKeys() const;
    POINT origin(HWND window) const;

    // The device's side.
    std::vector<Event> deal(bool atEveryMessage, bool cursorFails, bool keyStateFails);
    void sendKeyEvents(unsigned number, bool last);
    const std::array<BYTE, 256>& refreshKeys(bool keyStateFails);
    void motion(POINT from, POINT to);
    void step(const Step& s, bool clicksAtChordEnd);
    void clickEdges(bool down, bool& seen, unsigned int downCode, unsigned int upCode,
                    unsigned int doubleCode, Clock& clock, const Step& s);
    void send(unsigned int code, int value, const Step& s);

    // The desktop.
    std::array<BYTE, 256> m_keys{};
    POINT m_cursor;
    DWORD m_ticks = 0;
    LONG m_wheel = 0;
    std::vector<std::pair<HWND, POINT>> m_origins;
    HWND m_capture = nullptr;
    HWND m_focusWindow = nullptr; // what GetFocus answers
    Stamp m_stamp{};              // of the message being handled

    // The manager in the mode.
    HWND m_window = nullptr;
    bool m_extras = false;
    bool m_observing = false;
    unsigned char m_buttons = 0;
    HWND m_captured = nullptr;
    unsigned long m_dropped = 0;
    std::deque<zorcheck::Turned> m_queue;
    unsigned m_taken = 0; // transitions taken since the mode started
    Frame m_frame;
    KeyModel m_keyModel;
    std::vector<CKBTransition> m_observed;

    // The device.
    bool m_mouse;
    int m_precision;
    DWORD m_doubleClickTime;
    POINT m_seen;             // the cursor the previous call took
    unsigned int m_array = 0; // the modifier bits the key array gives as it stands
    bool m_left = false, m_right = false, m_middle = false, m_chord = false;
    bool m_framed = false; // the previous DealMouse made its frame from the messages
    Clock m_leftClock, m_rightClock;
    std::vector<Event> m_events;
    bool m_referenceHolds = true; // nothing since the last poll that the reference cannot see
    unsigned long m_keysDroppedThen = 0; // key events dropped at the last poll
    std::optional<std::vector<Event>> m_reference;
};

} // namespace msgmodel
