// The message fuzzer's host: a window whose procedure feeds a CKBManager in the message-fed
// mode, a device polling it, and the model of MessageModel.h beside them, every message and
// poll checked against it (see MessageModeFuzz.cpp for what is checked).
#pragma once

#include "FuzzInput.h"
#include "MessageModel.h"

#include <ZORDll/sim/ZORSim.h>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace zorfuzz {

using msgmodel::Event;
using msgmodel::Model;
using msgmodel::Stamp;

// The messages of one input at most, so that an input of bursts stays quick.
constexpr int kMaxMessages = 30000;

// Coordinates as a mouse message's lParam packs them, with the bits above the two words set
// now and then, as a sign extension would.
LPARAM packLParam(POINT at, bool highBits);
WPARAM highWord(unsigned word, unsigned low = 0);
// A coordinate moved by `by`, wrapping at 32 bits as the cursor may.
LONG moved(LONG at, int by);

class Sink : public ZORInputSink {
public:
    Sink() { events.reserve(8192); }
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        events.push_back({code, value, modifiers});
    }
    std::vector<Event> events;
};

// What the host was told is down, from the events it received.
struct Held {
    bool left = false, right = false, middle = false, x1 = false, x2 = false;

    void take(const Event& e) {
        const struct {
            unsigned int down, up;
            bool Held::*held;
        } buttons[] = {{IM_LBUTTONDOWN, IM_LBUTTONUP, &Held::left},
                       {IM_RBUTTONDOWN, IM_RBUTTONUP, &Held::right},
                       {IM_MBUTTONDOWN, IM_MBUTTONUP, &Held::middle},
                       {IM_XBUTTON1DOWN, IM_XBUTTON1UP, &Held::x1},
                       {IM_XBUTTON2DOWN, IM_XBUTTON2UP, &Held::x2}};
        for (const auto& button : buttons)
            if (e.code == button.down || e.code == button.up)
                this->*button.held = e.code == button.down;
    }
};

class Harness {
public:
    explicit Harness(Reader& in);
    ~Harness();
    bool more(const Reader& in) const { return in.more() && m_messages < kMaxMessages; }
    void act(Reader& in);
    // Every button let go, two polls, and nothing may be left down.
    void finish();

private:
    // Messages.
    void deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                 const std::optional<Stamp>& stamp, bool screenFails = false,
                 bool trackFails = false);
    POINT screenOf(POINT client) const;
    void buttonMessage(Reader& in, HWND window);
    void horizontalWheel(Reader& in);
    void lossMessage(Reader& in);
    void otherMessage(Reader& in);
    void burst(Reader& in);
    void hostCapture(Reader& in);
    // The keyboard's messages (KeyMessages.cpp): key messages, posted and dispatched together
    // as the system posts input, characters, the key settings and a read of the keyboard.
    struct Posted {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        DWORD time;
    };
    void keyMessages(Reader& in);
    void characterMessage(Reader& in);
    void keySetting(Reader& in);
    void deliverPosted(const std::vector<Posted>& batch);
    void readKeyboard();
    void checkKeys();
    void frameMessage(Reader& in);
    void frameSetting(Reader& in);
    // The desktop and the settings.
    void setThreadKey(BYTE vk, BYTE value);
    void advance(DWORD ticks);
    void moveCursor(Reader& in);
    void moveClientArea(Reader& in);
    void extraButtons(bool report);
    void observer(bool on);
    // Polls.
    void poll(Reader& in);
    void dealMouse(bool cursorFails, bool keyStateFails);
    void checkInvariants(const std::vector<Event>& got, bool extras, bool faulted);
    void checkNothingHeld(const char* when);
    void checkManager();

    // `why`: the failure's description, or a function that makes it.
    template <class Why> void check(bool condition, const Why& why);
    [[noreturn]] void fail(const std::string& why);
    void trace(const std::string& line);

    HWND m_other, m_window;
    CKBManager* m_keys;
    Sink m_sink;
    std::unique_ptr<ZORInputDevice> m_device;
    bool m_keyboard = false; // the device has the keyboard open
    std::optional<Model> m_model;
    std::vector<CKBTransition> m_observed;
    std::array<BYTE, 256> m_thread{}; // the thread's key state, as set
    POINT m_origin[2] = {};           // the client areas' places: m_window, m_other
    POINT m_client = {0, 0};          // the last button message's client position
    int m_messages = 0;
    int m_pushed = 0;                // transitions made since the last poll
    unsigned long m_droppedThen = 0; // DroppedTransitions at the last poll
    bool m_changed = true;           // input changed since the last poll
    int m_quietPolls = 0;            // polls since then
    Held m_held;
    bool m_extrasThen = false;
    bool m_xKnown = false; // whether m_held's extra buttons are the host's view
    std::deque<std::string> m_trace;
};

template <class Why> void Harness::check(bool condition, const Why& why) {
    if (condition)
        return;
    if constexpr (std::is_invocable_v<Why>)
        fail(why());
    else
        fail(why);
}

} // namespace zorfuzz
