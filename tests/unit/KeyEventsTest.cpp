// The keyboard's side of the message-fed mode: key events with the keyboard's quirks, the
// characters of the window's text, sticky keys, focus loss and the bound, each delivered by
// the next DealMouse in the order the window received it among the transitions.
#include "SimFixture.h"

#include <string>

namespace {

using zorsim::Op;

constexpr unsigned L = IMF_LBUTTON, SHIFT = IMF_SHIFT, CTRL = IMF_CONTROL, ALT = IMF_ALT;
constexpr unsigned kReplacement = 0xFFFD;

// A key message's lParam, its scan code and extended bit apart.
LPARAM keyParam(unsigned scan, bool extended, bool down, bool repeat = false) {
    return zorsim::keyParam((scan & 0xFF) | (extended ? 0x100u : 0u), down, repeat);
}

// A window message, with the time the window received it.
struct Msg {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time = 0;       // with `stamped`, ms after the test's first message
    bool stamped = false; // else 10 ms after the one before
};

Msg keyDown(BYTE vk, unsigned scan, bool extended = false, bool repeat = false) {
    return {WM_KEYDOWN, vk, keyParam(scan, extended, true, repeat)};
}
Msg keyUp(BYTE vk, unsigned scan, bool extended = false) {
    return {WM_KEYUP, vk, keyParam(scan, extended, false)};
}
// The message `offset` ms after the test's first.
Msg at(Msg message, DWORD offset) {
    message.time = offset;
    message.stamped = true;
    return message;
}
Msg chr(unsigned unit, UINT msg = WM_CHAR) {
    return {msg, static_cast<WPARAM>(unit), 0};
}

// The value of a key event: the DirectInput scan code, and the virtual key above it.
int keyValue(unsigned scan, BYTE vk) {
    return static_cast<int>(scan | unsigned{vk} << 8);
}
Event down(unsigned scan, BYTE vk, unsigned modifiers = 0) {
    return {IM_KEYDOWN, keyValue(scan, vk), modifiers};
}
Event up(unsigned scan, BYTE vk, unsigned modifiers = 0) {
    return {IM_KEYUP, keyValue(scan, vk), modifiers};
}
Event repeat(unsigned scan, BYTE vk, unsigned modifiers = 0) {
    return {IM_KEYREPEAT, keyValue(scan, vk), modifiers};
}
Event character(unsigned codePoint, unsigned modifiers = 0) {
    return {IM_CHAR, static_cast<int>(codePoint), modifiers};
}

constexpr BYTE VK_A = 'A';
constexpr unsigned kScanA = 0x1E, kScanLShift = 0x2A, kScanRShift = 0x36, kScanCtrl = 0x1D,
                   kScanAlt = 0x38;

class KeyEventsTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        zorsim::setCursorPos(120, 80);
        m_start = m_time = ::GetTickCount();
        zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            keys.OnWindowMessage(w, msg, wParam, lParam);
        });
    }
    void TearDown() override {
        keys.EndWindowMessageMode();
        SimTest::TearDown();
    }

    // A device in the mode, with what was asked for, whose first poll has been taken.
    ZORInputDevice& fedDevice(bool keyEvents = true, bool text = true) {
        EXPECT_TRUE(keys.SetKeyEvents(keyEvents));
        EXPECT_TRUE(keys.SetTextInput(text));
        ZORInputDevice& dev = openDevice();
        send({{WM_SETFOCUS_, 0, 0}});
        dev.DealMouse();
        sink.take();
        return dev;
    }

    // The messages, each stamped with its time (10 ms after the one before unless given) and
    // the cursor's place, posted together and then dispatched: each finds the ones after it in
    // the thread's queue, as input the system posts at once.
    void send(std::initializer_list<Msg> messages) {
        for (const Msg& m : messages) {
            m_time = m.stamped ? m_start + m.time : m_time + 10;
            zorsim::postMessage(window, m.msg, m.wParam, m.lParam, m_time, POINT{120, 80});
        }
        zorsim::dispatchPosted();
    }

    // The events of the next poll.
    std::vector<Event> poll() {
        zorsim::advanceTicks(50);
        device->DealMouse();
        return sink.take();
    }

    // Sets the thread's state of the modifier keys, as GetKeyState reads it at a message.
    static void hold(BYTE vk, bool held) { zorsim::setVirtualKey(vk, held ? 0x80 : 0); }

    static constexpr UINT WM_SETFOCUS_ = 0x0007; // a message the manager passes over
    DWORD m_start = 0, m_time = 0;
};

struct QuirkCase {
    const char* name;
    std::vector<Msg> messages;
    std::vector<Event> events;
};

// Each of the keyboard's quirks, as the window receives its messages, and the events that
// reach the host.
TEST_F(KeyEventsTest, TheKeyboardsQuirks) {
    const QuirkCase cases[] = {
        {"a key's scan code, its virtual key above it",
         {keyDown(VK_A, kScanA), keyUp(VK_A, kScanA)},
         {down(kScanA, VK_A), up(kScanA, VK_A)}},
        {"an extended key has bit 0x80: the arrows, numeric Enter and /",
         {keyDown(VK_UP, 0x48, true), keyUp(VK_UP, 0x48, true), keyDown(VK_RETURN, 0x1C, true),
          keyUp(VK_RETURN, 0x1C, true), keyDown(VK_DIVIDE, 0x35, true),
          keyUp(VK_DIVIDE, 0x35, true)},
         {down(0xC8, VK_UP), up(0xC8, VK_UP), down(0x9C, VK_RETURN), up(0x9C, VK_RETURN),
          down(0xB5, VK_DIVIDE), up(0xB5, VK_DIVIDE)}},
        {"Pause comes as Num Lock's code, Num Lock as Pause's: each gets its own",
         {keyDown(VK_PAUSE, 0x45), keyUp(VK_PAUSE, 0x45), keyDown(VK_NUMLOCK, 0x45, true),
          keyUp(VK_NUMLOCK, 0x45, true)},
         {down(0xC5, VK_PAUSE), up(0xC5, VK_PAUSE), down(0x45, VK_NUMLOCK), up(0x45, VK_NUMLOCK)}},
        {"scan code 0 (injected input): the virtual key's, extended where the key always is",
         {keyDown(VK_A, 0), keyUp(VK_A, 0), keyDown(VK_LEFT, 0), keyUp(VK_LEFT, 0),
          keyDown(VK_HOME, 0), keyUp(VK_HOME, 0)},
         {down(kScanA, VK_A), up(kScanA, VK_A), down(0xCB, VK_LEFT), up(0xCB, VK_LEFT),
          down(0xC7, VK_HOME), up(0xC7, VK_HOME)}},
        {"a key without a scan code, and VK_PACKET's text, make no event",
         {keyDown(0xFF, 0), keyUp(0xFF, 0), keyDown(VK_PACKET, 0xE9), keyUp(VK_PACKET, 0xE9)},
         {}},
        {"a Print Screen that comes as a release only gets its press",
         {keyUp(VK_SNAPSHOT, 0x37, true)},
         {down(0xB7, VK_SNAPSHOT), up(0xB7, VK_SNAPSHOT)}},
        {"Alt+Print Screen, scan code 0x54, is Print Screen",
         {{WM_SYSKEYUP, VK_SNAPSHOT, keyParam(0x54, false, false)}},
         {down(0xB7, VK_SNAPSHOT), up(0xB7, VK_SNAPSHOT)}},
        {"an auto-repeat, and a second press of a key down, are repeats",
         {keyDown(VK_A, kScanA), keyDown(VK_A, kScanA, false, true), keyDown(VK_A, kScanA),
          keyUp(VK_A, kScanA)},
         {down(kScanA, VK_A), repeat(kScanA, VK_A), repeat(kScanA, VK_A), up(kScanA, VK_A)}},
        {"an auto-repeat of a key not seen down is its press",
         {keyDown(VK_A, kScanA, false, true), keyUp(VK_A, kScanA)},
         {down(kScanA, VK_A), up(kScanA, VK_A)}},
        {"a release of a key not down is none", {keyUp(VK_A, kScanA)}, {}},
        {"the left and the right Ctrl, Alt and Shift have codes of their own",
         {keyDown(VK_CONTROL, kScanCtrl),
          keyUp(VK_CONTROL, kScanCtrl),
          keyDown(VK_CONTROL, kScanCtrl, true),
          keyUp(VK_CONTROL, kScanCtrl, true),
          {WM_SYSKEYDOWN, VK_MENU, keyParam(kScanAlt, false, true)},
          {WM_SYSKEYUP, VK_MENU, keyParam(kScanAlt, false, false)},
          {WM_SYSKEYDOWN, VK_MENU, keyParam(kScanAlt, true, true)},
          {WM_SYSKEYUP, VK_MENU, keyParam(kScanAlt, true, false)},
          keyDown(VK_SHIFT, kScanRShift),
          keyUp(VK_SHIFT, kScanRShift)},
         {down(0x1D, VK_CONTROL), up(0x1D, VK_CONTROL), down(0x9D, VK_CONTROL),
          up(0x9D, VK_CONTROL), down(0x38, VK_MENU), up(0x38, VK_MENU), down(0xB8, VK_MENU),
          up(0xB8, VK_MENU), down(0x36, VK_SHIFT), up(0x36, VK_SHIFT)}},
        {"AltGr's left Ctrl, at its right Alt's time, is not a Ctrl",
         {at(keyDown(VK_CONTROL, kScanCtrl), 7000),
          at({WM_SYSKEYDOWN, VK_MENU, keyParam(kScanAlt, true, true)}, 7000),
          at(keyUp(VK_CONTROL, kScanCtrl), 7100),
          at({WM_SYSKEYUP, VK_MENU, keyParam(kScanAlt, true, false)}, 7100)},
         {down(0xB8, VK_MENU), up(0xB8, VK_MENU)}},
        {"a left Ctrl before a right Alt of another time is a Ctrl",
         {at(keyDown(VK_CONTROL, kScanCtrl), 7000),
          at({WM_SYSKEYDOWN, VK_MENU, keyParam(kScanAlt, true, true)}, 7001),
          at({WM_SYSKEYUP, VK_MENU, keyParam(kScanAlt, true, false)}, 7100),
          at(keyUp(VK_CONTROL, kScanCtrl), 7100)},
         {down(0x1D, VK_CONTROL), down(0xB8, VK_MENU), up(0xB8, VK_MENU), up(0x1D, VK_CONTROL)}},
        {"a left Ctrl press before a right Alt's release of the same time is a Ctrl",
         {at({WM_SYSKEYDOWN, VK_MENU, keyParam(kScanAlt, true, true)}, 6900),
          at(keyDown(VK_CONTROL, kScanCtrl), 7000),
          at({WM_SYSKEYUP, VK_MENU, keyParam(kScanAlt, true, false)}, 7000)},
         {down(0xB8, VK_MENU), down(0x1D, VK_CONTROL), up(0xB8, VK_MENU)}},
        {"a left Ctrl with no key message after it in the queue is a Ctrl",
         {keyDown(VK_CONTROL, kScanCtrl)},
         {down(0x1D, VK_CONTROL)}},
    };
    for (const QuirkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fedDevice();
        for (const Msg& m : c.messages)
            zorsim::postMessage(window, m.msg, m.wParam, m.lParam,
                                m.stamped ? m_start + m.time : m_time += 10, POINT{120, 80});
        zorsim::dispatchPosted();
        EXPECT_EQ(poll(), c.events);
        EXPECT_EQ(poll(), std::vector<Event>{});
        keys.EndWindowMessageMode();
    }
}

// Windows sends no release for the first of two Shifts let go: the release of the last one
// (the thread's Shift up at it) releases both. Wine sends both releases: each is its own.
TEST_F(KeyEventsTest, TheLastShiftLetGoReleasesBoth) {
    fedDevice();
    hold(VK_SHIFT, true);
    send({keyDown(VK_SHIFT, kScanLShift), keyDown(VK_SHIFT, kScanRShift)});
    hold(VK_SHIFT, false);
    send({keyUp(VK_SHIFT, kScanRShift)});
    EXPECT_EQ(poll(), (std::vector<Event>{down(kScanLShift, VK_SHIFT, SHIFT),
                                          down(kScanRShift, VK_SHIFT, SHIFT),
                                          up(kScanRShift, VK_SHIFT), up(kScanLShift, VK_SHIFT)}));

    hold(VK_SHIFT, true);
    send({keyDown(VK_SHIFT, kScanLShift), keyDown(VK_SHIFT, kScanRShift),
          keyUp(VK_SHIFT, kScanLShift)});
    hold(VK_SHIFT, false);
    send({keyUp(VK_SHIFT, kScanRShift)});
    EXPECT_EQ(poll(), (std::vector<Event>{
                          down(kScanLShift, VK_SHIFT, SHIFT), down(kScanRShift, VK_SHIFT, SHIFT),
                          up(kScanLShift, VK_SHIFT, SHIFT), up(kScanRShift, VK_SHIFT)}));
}

// Each key event carries the Shift, Ctrl and Alt of its own message, and the buttons as the
// transitions before it left them.
TEST_F(KeyEventsTest, EachKeyEventHasTheModifiersOfItsMessage) {
    fedDevice();
    hold(VK_CONTROL, true);
    send({keyDown(VK_A, kScanA)});
    hold(VK_CONTROL, false);
    send({{WM_LBUTTONDOWN, 0, 80 << 16 | 120}});
    hold(VK_MENU, true);
    send({{WM_SYSKEYUP, VK_A, keyParam(kScanA, false, false)}});
    hold(VK_MENU, false);
    send({{WM_LBUTTONUP, 0, 80 << 16 | 120}});
    const int atHere = 80 << 16 | 120;
    EXPECT_EQ(poll(), (std::vector<Event>{down(kScanA, VK_A, CTRL),
                                          {IM_LBUTTONDOWN, atHere, L},
                                          up(kScanA, VK_A, ALT | L),
                                          {IM_LBUTTONUP, atHere, 0}}));
}

struct TextCase {
    const char* name;
    std::vector<Msg> messages;
    std::vector<unsigned> codePoints;
};

// What of the window's characters is text, and which code points it is.
TEST_F(KeyEventsTest, TheTextRules) {
    const TextCase cases[] = {
        {"characters, one code point each", {chr('H'), chr('i'), chr(0xE9)}, {'H', 'i', 0xE9}},
        {"a surrogate pair is one code point", {chr(0xD83D), chr(0xDE00)}, {0x1F600}},
        {"a lone high surrogate is U+FFFD", {chr(0xD83D), chr('a')}, {kReplacement, 'a'}},
        {"a lone low surrogate is U+FFFD", {chr(0xDE00), chr('a')}, {kReplacement, 'a'}},
        {"a high surrogate after a high one",
         {chr(0xD83D), chr(0xD83D), chr(0xDE00)},
         {kReplacement, 0x1F600}},
        {"a high surrogate before a control character", {chr(0xD83D), chr(0x0D)}, {kReplacement}},
        {"control characters are not text: Backspace, Tab, Enter, Escape, Ctrl+A, Delete",
         {chr(0x08), chr(0x09), chr(0x0D), chr(0x1B), chr(0x01), chr(0x7F)},
         {}},
        {"Alt+letter menu characters and dead keys are not text",
         {chr('f', WM_SYSCHAR), chr('^', WM_DEADCHAR), chr('`', WM_SYSDEADCHAR), chr(0xEA)},
         {0xEA}},
        {"WM_UNICHAR's UTF-32: a code point, the probe, past U+10FFFF, a surrogate",
         {chr(0x1F600, WM_UNICHAR), chr(UNICODE_NOCHAR, WM_UNICHAR), chr(0x110000, WM_UNICHAR),
          chr(0xD800, WM_UNICHAR), chr('z', WM_UNICHAR)},
         {0x1F600, kReplacement, kReplacement, 'z'}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        fedDevice(false, true);
        for (const Msg& m : c.messages)
            send({m});
        std::vector<Event> expected;
        for (unsigned codePoint : c.codePoints)
            expected.push_back(character(codePoint));
        EXPECT_EQ(poll(), expected);
        keys.EndWindowMessageMode();
    }
}

// A window without Unicode (RegisterClassA) receives its ANSI code page's bytes: converted,
// ASCII with no call.
TEST_F(KeyEventsTest, AnAnsiWindowsBytesAreConverted) {
    fedDevice(false, true);
    zorsim::setWindowUnicode(window, false);
    zorsim::clearCalls();
    send({chr('a'), chr(0xE9), chr(0x80)});
    EXPECT_EQ(zorsim::calls(Op::MultiByteToWideChar).size(), 2u);
    zorsim::failNext(Op::MultiByteToWideChar, 0);
    send({chr(0x80)});
    EXPECT_EQ(poll(), (std::vector<Event>{character('a'), character(0xE9), character(0x20AC),
                                          character(kReplacement)}));
}

// Text switched on and off around a text field: nothing from before, everything from while it
// was on, also what is delivered after it went off.
TEST_F(KeyEventsTest, TextStartsAndStopsCleanly) {
    fedDevice(false, false);
    send({chr('x'), chr(0xD83D)});
    ASSERT_TRUE(keys.SetTextInput(true));
    send({chr(0xDE00), chr('o'), chr('k')});
    EXPECT_EQ(poll(),
              (std::vector<Event>{character(kReplacement), character('o'), character('k')}));
    send({chr('!')});
    ASSERT_TRUE(keys.SetTextInput(false));
    send({chr('y')});
    EXPECT_EQ(poll(), (std::vector<Event>{character('!')}));
    EXPECT_EQ(poll(), std::vector<Event>{});
}

// The key events, the characters and the clicks, in the order the window received them.
TEST_F(KeyEventsTest, KeysTextAndClicksComeInTheOrderReceived) {
    fedDevice();
    const LPARAM here = 80 << 16 | 120;
    const int atHere = 80 << 16 | 120;
    send({keyDown(VK_A, kScanA),
          chr('a'),
          {WM_LBUTTONDOWN, 0, here},
          keyUp(VK_A, kScanA),
          {WM_LBUTTONUP, 0, here},
          {WM_RBUTTONDOWN, 0, here},
          {WM_RBUTTONUP, 0, here},
          keyDown(VK_SPACE, 0x39),
          chr(' '),
          keyUp(VK_SPACE, 0x39)});
    zorsim::setCursorPos(200, 150);
    EXPECT_EQ(poll(), (std::vector<Event>{down(kScanA, VK_A),
                                          character('a'),
                                          {IM_LBUTTONDOWN, atHere, L},
                                          up(kScanA, VK_A, L),
                                          {IM_LBUTTONUP, atHere, 0},
                                          {IM_RBUTTONDOWN, atHere, IMF_RBUTTON},
                                          {IM_RBUTTONUP, atHere, 0},
                                          down(0x39, VK_SPACE),
                                          character(' '),
                                          up(0x39, VK_SPACE),
                                          {IM_MOUSEMOVE, 150 << 16 | 200, 0}}));
}

// A host that takes a transition itself (Refresh, NextTransition) has the key events before it
// delivered first by the next poll, and the ones after it still after the transitions left.
TEST_F(KeyEventsTest, KeyEventsBeforeATransitionTheHostTookComeFirst) {
    fedDevice();
    const LPARAM here = 80 << 16 | 120;
    send({keyDown(VK_A, kScanA),
          {WM_LBUTTONDOWN, 0, here},
          keyUp(VK_A, kScanA),
          {WM_LBUTTONUP, 0, here},
          keyDown(VK_A, kScanA)});
    ASSERT_TRUE(keys.NextTransition(nullptr));
    // The array holds the press the host took, which the device never saw: its release is
    // then no edge of the device's.
    EXPECT_EQ(poll(),
              (std::vector<Event>{down(kScanA, VK_A, L), up(kScanA, VK_A, L), down(kScanA, VK_A)}));
    EXPECT_EQ(keys.WaitingTransitions(), 0);
}

// Sticky keys: a tap between two reads shows down in the next one, once; a key held shows as
// DirectInput has it; a failed read keeps the taps for the next one.
TEST_F(KeyEventsTest, StickyKeysShowEveryTapOnce) {
    ASSERT_TRUE(keys.SetStickyKeys(true));
    ZORInputDevice& dev = fedDevice(false, false);
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    send({keyDown(VK_SPACE, 0x39), keyUp(VK_SPACE, 0x39), keyDown(VK_A, kScanA)});
    zorsim::setScanKey(kScanA, true);
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0x39), 0x80) << "tapped since the last read";
    EXPECT_EQ(dev.IsDown(kScanA), 0x80) << "held";
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0x39), 0) << "once";
    EXPECT_EQ(dev.IsDown(kScanA), 0x80);

    send({keyUp(VK_A, kScanA), keyDown(VK_UP, 0x48, true), keyUp(VK_UP, 0x48, true)});
    zorsim::setScanKey(kScanA, false);
    zorsim::failNext(Op::GetDeviceState, DIERR_INPUTLOST, 1, zorsim::Target::Keyboard);
    dev.GainKeyBoardState();
    EXPECT_EQ(dev.IsDown(0xC8), 0) << "a failed read shows no key";
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0xC8), 0x80) << "the tap kept for the next read";
    EXPECT_EQ(dev.IsDown(kScanA), 0) << "held across a read, then let go: seen down already";
    EXPECT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0xC8), 0);
}

// Without sticky keys, a tap between two reads is not seen, as without the mode.
TEST_F(KeyEventsTest, WithoutStickyKeysATapBetweenReadsIsNotSeen) {
    ZORInputDevice& dev = fedDevice(true, true);
    send({keyDown(VK_SPACE, 0x39), keyUp(VK_SPACE, 0x39)});
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0x39), 0);
}

// Losing the focus with keys held releases each once, at the message; sticky keys keep none
// of them, but keep a tap that came before.
TEST_F(KeyEventsTest, FocusLossReleasesEveryKeyHeldOnce) {
    ASSERT_TRUE(keys.SetStickyKeys(true));
    ZORInputDevice& dev = fedDevice();
    dev.GainKeyBoardState();
    hold(VK_SHIFT, true);
    send({keyDown(VK_SHIFT, kScanLShift), keyDown(VK_UP, 0x48, true), keyUp(VK_UP, 0x48, true),
          keyDown(VK_A, kScanA)});
    hold(VK_SHIFT, false);
    send({{WM_KILLFOCUS, 0, 0}, {WM_ACTIVATEAPP, FALSE, 0}});
    EXPECT_EQ(poll(),
              (std::vector<Event>{down(kScanLShift, VK_SHIFT, SHIFT), down(0xC8, VK_UP, SHIFT),
                                  up(0xC8, VK_UP, SHIFT), down(kScanA, VK_A, SHIFT),
                                  up(kScanA, VK_A), up(kScanLShift, VK_SHIFT)}));
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0xC8), 0x80) << "the tap before the focus went";
    EXPECT_EQ(dev.IsDown(kScanA), 0) << "released by the focus loss";
    EXPECT_EQ(dev.IsDown(kScanLShift), 0);
    send({keyUp(VK_A, kScanA), keyDown(VK_A, kScanA, false, true)});
    EXPECT_EQ(poll(), (std::vector<Event>{down(kScanA, VK_A)})) << "a new press after it";
}

// Past the bound the events are dropped and counted; the poll then sends what makes the keys'
// state right: here the release of the key whose release was dropped.
TEST_F(KeyEventsTest, PastTheBoundTheKeysStateStaysRight) {
    EXPECT_EQ(CKB_KEY_EVENT_CAPACITY, 2048);
    fedDevice();
    send({keyDown(VK_A, kScanA)});
    for (int i = 1; i < CKB_KEY_EVENT_CAPACITY; ++i)
        send({chr('x')});
    send({chr('y'), keyUp(VK_A, kScanA), keyDown(VK_SPACE, 0x39)});
    EXPECT_EQ(keys.DroppedKeyEvents(), 3u);
    const std::vector<Event> events = poll();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(CKB_KEY_EVENT_CAPACITY) + 2);
    EXPECT_EQ(events.front(), down(kScanA, VK_A));
    EXPECT_EQ(events[CKB_KEY_EVENT_CAPACITY - 1], character('x'));
    EXPECT_EQ(events[CKB_KEY_EVENT_CAPACITY], up(kScanA, VK_A));
    EXPECT_EQ(events.back(), down(0x39, VK_SPACE));
    send({keyUp(VK_SPACE, 0x39)});
    EXPECT_EQ(poll(), (std::vector<Event>{up(0x39, VK_SPACE)}));
}

// The key events between transitions merged past their bound come before the merged one,
// whose message is the latest.
TEST_F(KeyEventsTest, KeyEventsAmongMergedTransitionsComeBeforeTheMergedOne) {
    fedDevice();
    const LPARAM here = 80 << 16 | 120;
    const int atHere = 80 << 16 | 120;
    for (int i = 0; i < CKB_TRANSITION_CAPACITY / 2 - 1; ++i)
        send({{WM_LBUTTONDOWN, 0, here}, {WM_LBUTTONUP, 0, here}});
    send({{WM_RBUTTONDOWN, 0, here},
          {WM_RBUTTONUP, 0, here},
          keyDown(VK_A, kScanA),
          {WM_MBUTTONDOWN, 0, here},
          keyUp(VK_A, kScanA)});
    ASSERT_EQ(keys.DroppedTransitions(), 1u) << "the right release merged into the middle press";
    const std::vector<Event> events = poll();
    ASSERT_GE(events.size(), 8u);
    const unsigned M = IMF_MBUTTON, R = IMF_RBUTTON;
    EXPECT_EQ(std::vector<Event>(events.end() - 8, events.end()),
              (std::vector<Event>{down(kScanA, VK_A, R),
                                  {IM_DRAGX, 0, M},
                                  {IM_DRAGY, 0, M},
                                  {IM_RBUTTONUP, atHere, M},
                                  {IM_MBUTTONDOWN, atHere, M},
                                  up(kScanA, VK_A, M),
                                  {IM_DRAGX, 0, M},
                                  {IM_DRAGY, 0, M}}));
}

// A host that asks for none of it gets no event and no platform call for the keyboard's
// messages, in the mode as without it; each setting is its own.
TEST_F(KeyEventsTest, WithoutAskingTheKeyboardsMessagesChangeNothing) {
    fedDevice(false, false);
    zorsim::clearCalls();
    send({keyDown(VK_A, kScanA),
          chr('a'),
          keyUp(VK_A, kScanA),
          chr('b', WM_UNICHAR),
          {WM_SYSKEYDOWN, VK_MENU, keyParam(kScanAlt, false, true)},
          chr('f', WM_SYSCHAR)});
    EXPECT_EQ(zorsim::calls().size(), 0u);
    EXPECT_EQ(poll(), std::vector<Event>{});

    ASSERT_TRUE(keys.SetTextInput(true));
    send({keyDown(VK_A, kScanA), chr('a'), keyUp(VK_A, kScanA)});
    EXPECT_EQ(poll(), (std::vector<Event>{character('a')})) << "text alone";
    ASSERT_TRUE(keys.SetTextInput(false));
    ASSERT_TRUE(keys.SetKeyEvents(true));
    send({keyDown(VK_A, kScanA), chr('a'), keyUp(VK_A, kScanA)});
    EXPECT_EQ(poll(), (std::vector<Event>{down(kScanA, VK_A), up(kScanA, VK_A)})) << "keys alone";
}

// The settings take a place before the mode starts and give it back once all are off; ending
// the mode forgets them, and the key events not delivered.
TEST_F(KeyEventsTest, TheSettingsTakeAPlaceAndTheModesEndForgetsThem) {
    CKBManager others[7];
    for (CKBManager& other : others)
        ASSERT_TRUE(other.SetExtraButtons(true));
    CKBManager manager;
    for (bool (CKBManager::*set)(bool) :
         {&CKBManager::SetKeyEvents, &CKBManager::SetStickyKeys, &CKBManager::SetTextInput}) {
        ASSERT_TRUE((manager.*set)(true));
        EXPECT_FALSE(CKBManager().SetKeyEvents(true)) << "the eight places are taken";
        ASSERT_TRUE((manager.*set)(false));
        CKBManager ninth;
        EXPECT_TRUE(ninth.SetTextInput(true)) << "the place was given back";
        ninth.EndWindowMessageMode();
    }
    for (CKBManager& other : others)
        other.EndWindowMessageMode();

    fedDevice();
    ASSERT_TRUE(keys.SetStickyKeys(true));
    send({keyDown(VK_A, kScanA)});
    keys.EndWindowMessageMode();
    EXPECT_FALSE(keys.KeyEvents() || keys.StickyKeys() || keys.TextInput());
    EXPECT_EQ(poll(), std::vector<Event>{});
}

// A sink that drops itself during a key event ends the call; the key events after it stay.
TEST_F(KeyEventsTest, ASinkDroppedDuringTheKeyEventsEndsTheCall) {
    fedDevice();
    struct Dropping : ZORInputSink {
        ZORInputDevice* device = nullptr;
        ZORInputInit init;
        std::vector<Event> events;
        void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
            events.push_back({code, value, modifiers});
            init.pSink = nullptr;
            device->Init(&init);
        }
    } dropping;
    dropping.device = device.get();
    dropping.init = record(true, true);
    ZORInputInit init = record(true, true);
    init.pSink = &dropping;
    ASSERT_EQ(device->Init(&init), 0);
    send({keyDown(VK_A, kScanA), keyUp(VK_A, kScanA)});
    device->DealMouse();
    EXPECT_EQ(dropping.events, (std::vector<Event>{down(kScanA, VK_A)}));
    init.pSink = &sink;
    ASSERT_EQ(device->Init(&init), 0);
    EXPECT_EQ(poll(), (std::vector<Event>{up(kScanA, VK_A)}));
}

} // namespace
