// A host of up to three devices on the simulated desktop that checks every call it makes
// against a small reference model: what each call must return, which platform calls it must
// make, what its buffers and accessors must answer, which events its sink must receive and
// what the sink reads from the device while each is delivered, all worked out from what the
// platform answered (the simulation's call log). Its window's messages go to the first
// keyboard manager, whose message-fed mode the model follows too: the platform calls of each
// message, the transitions it makes, the capture, and their events at the next poll. The fault
// sweep drives it with a fixed script, the call-sequence fuzzer with decoded input.
#pragma once

#include "FeedRules.h"
#include "KeyModel.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/sim/ZORSim.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zorcheck {

struct Event {
    unsigned int code;
    int value;
    unsigned int modifiers;
    bool operator==(const Event& o) const {
        return code == o.code && value == o.value && modifiers == o.modifiers;
    }
};

// What a sink reads from the device while an event is being delivered, as a host's sink may:
// its accessors, none of which makes a platform call.
struct Reading {
    POINT cursor;                  // GetCursorPos
    std::array<LONG, 3> axes;      // GetMousePos, copied out
    std::array<LONG, 3> shared;    // the record GetMousePos returns
    unsigned int buttons;          // IsMSDown of the eight mouse buttons, a bit each
    std::array<char, 256> keys;    // GetKeyStatePtr
    int down;                      // IsDown of scan code 0x1E
    int fullEnd;                   // IsFullEndDoubleButtonDown
    int precision;                 // GetMousePrecision
    int absolute;                  // IsMouseAbs
    const ZORInputDevice* current; // GetDevice
    bool operator==(const Reading& o) const;
};

// Keeps every event and what it read from `device` (the device being polled) during it, and
// makes `call` once, after reading, during the event numbered `callAt` (0 for a poll's first).
class EventSink : public ZORInputSink {
public:
    EventSink() {
        events.reserve(64);
        readings.reserve(64);
    }
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override;
    const ZORInputDevice* device = nullptr;
    std::vector<Event> events;
    std::vector<Reading> readings;
    std::size_t callAt = 0;
    std::function<void()> call;
};

// A call a sink makes into the device that is delivering to it.
enum class SinkCall { Precision, AxisMode, Clear, Release };

// What Init is handed.
struct InitRequest {
    enum Kind { Valid, NullRecord, WrongVersion, NoInstance, NoWindow };
    Kind kind = Valid;
    bool keyboard = true;
    bool mouse = true;
    int sink = 0;      // index of the host's sink, -1 for none
    int kbManager = 0; // index of the host's keyboard manager, -1 for none
    int precision = 0;
};

// The module's state for one device as its rules make it.
struct DeviceModel {
    HWND wnd = nullptr;
    HINSTANCE instance = nullptr;
    bool root = false, keyboard = false, mouse = false; // interfaces held
    int sink = -1, kbManager = -1;
    int precision = 0;
    POINT cursor = {0, 0};
    bool left = false, right = false, middle = false, chord = false;
    DWORD doubleClickTime = 0;
    bool absolute = false, stopAcquire = false;
    bool framed = false; // the last poll made its frame from the manager's messages
    std::array<BYTE, 256> keys{};
    DIMOUSESTATE2 mouseState{};
};

// What a manager that makes frames from its window's messages keeps: the cursor as they put
// it, the focus, and the thread's key state as it was last copied.
struct FrameModel {
    enum Focus { Unknown, Held, Lost };
    bool on = false;
    bool cursorKnown = false;
    bool tracking = false;
    bool keysStale = true;
    bool keysRead = false;
    Focus focus = Unknown;
    POINT cursor = {0, 0};
    std::array<BYTE, 256> keys{};
};

// A keyboard manager as the rules make it: its array as the module last left it, and its
// message-fed mode (TalUtil's place, the mode's window, the buttons as the messages left them,
// the transitions waiting, the capture it took, the frame made from the messages).
struct ManagerModel {
    std::array<BYTE, 256> array{};
    bool claimed = false;
    HWND window = nullptr; // null until the first message
    bool extras = false;
    unsigned char buttons = 0;
    HWND captured = nullptr;
    unsigned long dropped = 0;
    std::deque<Turned> waiting;
    unsigned taken = 0;      // transitions taken since the mode started
    msgmodel::KeyModel keys; // the keyboard's side (tests/fuzz/KeyModel.h)
    FrameModel frame;
};

// The keyboard manager's settings of the keyboard's side.
enum class KeySetting { KeyEvents, StickyKeys, TextInput };

class CheckedHost {
public:
    static constexpr int kSlots = 3;
    static constexpr int kSinks = 2;

    // Resets the simulation and makes the host's window.
    CheckedHost();
    ~CheckedHost();

    // Devices.
    void construct(int slot);
    void copyConstruct(int slot, int from);
    void assign(int slot, int from);
    void destroy(int slot);
    bool exists(int slot) const { return m_devices[slot] != nullptr; }
    const DeviceModel& model(int slot) const { return m_models[slot]; }

    // Calls on a device; each is checked. Calls on an empty slot do nothing.
    void init(int slot, const InitRequest& request);
    void release(int slot);
    void clear(int slot);
    void gainKeyboard(int slot);
    void gainMouse(int slot);
    void gainInput(int slot);
    void mouseAcquire(int slot);
    void mouseUnacquire(int slot);
    void keyAcquire(int slot);
    void keyUnacquire(int slot);
    void setKeyboardLevel(int slot, unsigned long flags);
    void setMouseLevel(int slot, unsigned long flags);
    void setMouseMode(int slot, bool absolute);
    void setPrecision(int slot, int precision);
    void stopMouse(int slot);
    void resumeMouse(int slot);
    void dealMouse(int slot);
    // The next dealMouse's sink makes `call` (with `value`: the threshold, or nonzero for
    // absolute axes) during the poll's event numbered `atEvent`.
    void callFromSink(SinkCall call, std::size_t atEvent, int value = 0);

    // The desktop.
    void setCursor(LONG x, LONG y);
    void setVirtualKey(BYTE vk, BYTE value);
    void setScanKey(BYTE code, bool down);
    void turnWheel(LONG dz);
    void moveMouse(LONG dx, LONG dy);
    void setMouseButton(int button, bool down);
    void advanceTicks(DWORD ticks);
    void setDoubleClickTime(UINT ms);
    void setForeground(bool ours);
    DWORD ticks() const { return m_ticks; }

    // The message-fed mode. Every message of the host's windows goes to the first keyboard
    // manager; sendMessage delivers one as Windows dispatches it, with its time and position.
    HWND window() const { return m_window; }
    HWND otherWindow() const { return m_other; }
    void sendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time, POINT pos);
    struct Message {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        DWORD time;
    };
    // Messages of the window one after the other, each at the cursor; their platform calls
    // are walked a few hundred messages at a time.
    void sendMessages(const std::vector<Message>& messages);
    void setClientOrigin(LONG x, LONG y);
    // Whether the window takes Unicode characters; else its WM_CHAR carries code page bytes.
    void setWindowUnicode(bool unicode);
    // The host's own SetCapture, or with null its ReleaseCapture.
    void setCapture(HWND window);
    void setExtraButtons(int manager, bool report);
    void setKeySetting(int manager, KeySetting setting, bool on);
    void setFrameFromMessages(int manager, bool on);
    // What GetFocus answers, without a message.
    void setFocus(HWND window);
    void endMessageMode(int manager);
    const ManagerModel& manager(int index) const { return m_managerModels[index]; }

    // Accessors of every device against the model; no platform call may happen.
    void checkAccessors();
    // Destroys every device, then: no live interface, no call on a released one.
    void finish();

    bool failed() const { return !m_failure.empty(); }
    const std::string& failure() const { return m_failure; }
    // Names the step the next failures belong to.
    void setStep(std::string step) { m_step = std::move(step); }

private:
    class LogWalk;
    template <class Call, class Expect>
    void checked(int slot, const char* name, Call call, Expect expect);
    bool expectLevel(LogWalk& walk, bool open, zorsim::Target target, unsigned long flags);
    ZORInputDevice& dev(int slot) { return *m_devices[slot]; }
    void check(bool condition, const std::string& what);
    // The same, the description made only on failure.
    void check(bool condition, const char* what);
    std::vector<zorsim::Call> take();
    void expectReleaseCalls(LogWalk& walk, const DeviceModel& m);
    bool expectOpen(LogWalk& walk, zorsim::Target target, bool& held);
    void afterMouseRead(int slot, bool ok);
    void checkKeyBuffer(int slot);
    void checkMouseBuffer(int slot);
    // The events one poll must send, and what the sink must read during each; the call's
    // own step starts at `ownStep`, after the transitions of a message-fed manager.
    struct Delivery {
        std::vector<Event> events;
        std::vector<Reading> readings;
        std::size_t ownStep = 0;
    };
    // What one step of a poll reads: the call's own, or a transition's.
    struct Step {
        POINT from, to;
        const BYTE* keys;
        unsigned int wheelCode; // IM_WHEEL, or IM_HWHEEL for a transition
        LONG wheel;
        const DWORD* messageTime; // a transition's, which times its releases; else GetTickCount
        unsigned char pressed, released; // the extra buttons a transition brought, if reported
        LONG turn;                       // a transition's vertical turn, if reported
    };
    void modelStep(int slot, const Step& step, LogWalk& walk, Delivery& delivery);
    void expectEvent(int slot, const Event& event, Delivery& delivery);
    // After each event the model sends: the sink's call, if it is made during that event.
    void afterEvent(int slot, const Delivery& delivery);
    long makeSinkCall(ZORInputDevice& device) const;
    long expectSinkCall(int slot, LogWalk& walk);
    bool expectMouseMode(LogWalk& walk, int slot, bool absolute);
    POINT modelTransitions(int slot, POINT from, bool turns, LogWalk& walk, Delivery& delivery);
    // What a message and what it causes make the manager do, in platform calls.
    struct Stamp {
        DWORD time;
        POINT pos;
    };
    void expectMessage(LogWalk& walk, HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                       const Stamp& stamp);
    POINT expectMessagePos(LogWalk& walk, const Stamp& stamp);
    // The message's time and the Shift, Ctrl and Alt state, as the manager reads them.
    struct MessageState {
        DWORD time;
        unsigned char modifiers;
    };
    MessageState expectMessageState(LogWalk& walk, const Stamp& stamp);
    void expectButtons(LogWalk& walk, ManagerModel& k, unsigned char buttons, unsigned char changed,
                       POINT at, const Stamp& stamp);
    void expectTransition(LogWalk& walk, ManagerModel& k, unsigned char buttons, POINT at,
                          int hwheel, const Stamp& stamp, int turn = 0);
    void expectCaptureTaken(LogWalk& walk, ManagerModel& k, HWND window, const Stamp& stamp);
    void expectCaptureGivenBack(LogWalk& walk, ManagerModel& k, const Stamp& stamp);
    void expectCaptureMove(LogWalk& walk, HWND window, const Stamp& stamp);
    void expectModeEnd(LogWalk& walk, ManagerModel& k, const Stamp& stamp);
    // The keyboard's side (CheckedKeys.cpp).
    bool expectKeyboardMessage(LogWalk& walk, ManagerModel& k, UINT msg, WPARAM wParam,
                               LPARAM lParam, const Stamp& stamp);
    void expectKeysReleased(LogWalk& walk, ManagerModel& k, const Stamp& stamp);
    WPARAM expectCharacterUnit(LogWalk& walk, WPARAM wParam);
    void modelKeyEvents(int slot, ManagerModel& k, bool last, Delivery& delivery);
    void checkKeys(int index);
    // A frame made from the messages: what a poll takes from them, and what they tell.
    bool frameCursor(LogWalk& walk, ManagerModel& k, POINT& cursor);
    bool expectFocusHeld(LogWalk& walk, ManagerModel& k);
    bool keysUnchanged(LogWalk& walk, ManagerModel& k);
    void expectPollCursor(int slot, LogWalk& walk, bool fromMessages);
    void expectRefresh(int slot, LogWalk& walk, std::array<BYTE, 256>& keys);
    void expectFrameMessage(LogWalk& walk, ManagerModel& k, UINT msg, LPARAM lParam,
                            const Stamp& stamp);
    void expectPlaceCursor(LogWalk& walk, ManagerModel& k, POINT at, bool onScreen);
    void checkManager(int index);
    void checkManagers();
    Reading expectedReading(int slot, bool chord) const;
    void checkSinks(int expectedSink, const Delivery& expected);
    int keyboardPoll(int slot, LogWalk& walk);
    long mousePoll(int slot, LogWalk& walk);

    // The call a sink is to make during the next poll, and the platform calls it made.
    struct SinkCallPlan {
        bool armed = false;
        SinkCall call = SinkCall::Precision;
        std::size_t atEvent = 0;
        int value = 0;
        bool made = false;
        long result = 0;
        std::vector<zorsim::Call> log;
    } m_sinkCall;
    HWND m_other; // another window of the host's
    HWND m_window;
    std::array<std::unique_ptr<ZORInputDevice>, kSlots> m_devices;
    std::array<DeviceModel, kSlots> m_models;
    ZORInputDevice* m_current = nullptr; // what GetDevice must answer
    std::array<EventSink, kSinks> m_sinks;
    std::array<CKBManager, kSinks> m_kbManagers;
    std::array<ManagerModel, kSinks> m_managerModels;
    POINT m_origin = {0, 0};  // the window's client area on the screen
    bool m_unicode = true;    // whether the window takes Unicode characters
    HWND m_capture = nullptr; // the window with the mouse capture
    HWND m_focus = nullptr;   // the window GetFocus answers
    // What the desktop holds, as set through the host.
    POINT m_cursor = {0, 0};
    std::array<BYTE, 256> m_vk{};
    std::array<BYTE, 256> m_scan{};
    std::array<BYTE, 8> m_buttons{};
    DWORD m_ticks = 0;
    std::string m_step;
    std::string m_failure;
};

} // namespace zorcheck
