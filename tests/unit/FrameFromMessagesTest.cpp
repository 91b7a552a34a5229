// A frame made from the window's messages (CKBManager::SetFrameFromMessages): the cursor, the
// wheel and the thread's key state taken from what the window was told, the platform asked
// only for what the messages cannot know, and the events those of the message-fed mode.
#include "SimFixture.h"

#include <functional>
#include <new>
#include <string>

namespace {

using zorsim::Op;

constexpr unsigned L = IMF_LBUTTON, SHIFT = IMF_SHIFT;

WPARAM turnOf(int turn) {
    return static_cast<WPARAM>(static_cast<unsigned>(turn) & 0xFFFF) << 16;
}

// Where the client area is on the screen.
constexpr POINT kOrigin = {100, 50};
// Where GetCursorPos answers, away from every place a message names: a poll that asked it
// shows it.
constexpr POINT kAsked = {900, 700};

using Ops = std::vector<std::string>;

class FrameFromMessagesTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        zorsim::setClientOrigin(window, kOrigin.x, kOrigin.y);
        zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            keys.OnWindowMessage(w, msg, wParam, lParam);
        });
    }
    void TearDown() override {
        keys.EndWindowMessageMode();
        SimTest::TearDown();
    }

    // A message as Windows dispatches it, stamped with the tick count and the cursor.
    void message(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0, HWND to = nullptr) {
        zorsim::advanceTicks(5);
        POINT cursor;
        ::GetCursorPos(&cursor);
        zorsim::sendMessage(to ? to : window, msg, wParam, lParam, ::GetTickCount(), cursor);
    }
    // The cursor moves to the screen's (x, y), over the client area, and the window is told.
    void moveTo(LONG x, LONG y) {
        zorsim::setCursorPos(x, y);
        message(WM_MOUSEMOVE, 0, client(x - kOrigin.x, y - kOrigin.y));
    }
    void button(UINT msg, LONG x, LONG y) {
        zorsim::setCursorPos(x, y);
        message(msg, 0, client(x - kOrigin.x, y - kOrigin.y));
    }
    // A vertical turn with the cursor where it is.
    void wheel(int turn) { message(WM_MOUSEWHEEL, turnOf(turn), 0); }
    // The cursor goes where no message follows it, and the window is told it left.
    void leave() {
        zorsim::setCursorPos(kAsked.x, kAsked.y);
        message(WM_MOUSELEAVE);
    }

    // A device whose manager makes frames from the messages, the cursor at (220, 130) and
    // told, its polls past the one that found the setting on, the log cleared.
    ZORInputDevice& framedDevice() {
        ZORInputDevice& dev = openDevice();
        EXPECT_TRUE(keys.SetFrameFromMessages(true));
        moveTo(220, 130);
        dev.DealMouse();
        dev.DealMouse();
        sink.take();
        zorsim::clearCalls();
        return dev;
    }

    // The platform calls of one poll, by name.
    Ops pollOps() {
        zorsim::clearCalls();
        zorsim::advanceTicks(16);
        device->DealMouse();
        Ops ops;
        for (const zorsim::Call& call : zorsim::calls())
            ops.push_back(zorsim::toString(call.op));
        return ops;
    }
    std::vector<Event> pollEvents() {
        zorsim::advanceTicks(16);
        device->DealMouse();
        return sink.take();
    }
};

struct CallsCase {
    const char* name;
    std::function<void()> between;
    Ops next, after; // the calls of the next poll and of the one after it
};

TEST_F(FrameFromMessagesTest, APollAsksThePlatformOnlyWhatTheMessagesDoNotTell) {
    const Ops none, keyState{"GetKeyboardState"}, cursor{"GetCursorPos"},
        both{"GetCursorPos", "GetKeyboardState"};
    HWND other = zorsim::createWindow();
    zorsim::setForeground(window);
    const CallsCase cases[] = {
        {"nothing", [] {}, none, none},
        {"a timer message", [this] { message(0x0113); }, none, none},
        {"a move", [this] { moveTo(230, 140); }, keyState, none},
        {"a key message", [this] { message(0x0100, 0x41); }, keyState, none},
        {"an input message to another window", [this, other] { message(0x0100, 0x41, 0, other); },
         keyState, none},
        {"the cursor leaves", [this] { leave(); }, cursor, cursor},
        {"the cursor leaves and comes back",
         [this] {
             leave();
             moveTo(240, 150);
         },
         keyState, none},
        {"the focus goes", [this] { message(WM_KILLFOCUS); }, both, both},
        {"the focus goes and comes back",
         [this] {
             message(WM_KILLFOCUS);
             message(WM_SETFOCUS);
         },
         both, cursor},
        {"the focus goes and comes back, and the cursor moves",
         [this] {
             message(WM_KILLFOCUS);
             message(WM_SETFOCUS);
             moveTo(250, 160);
         },
         keyState, none},
        {"the application is deactivated and activated again",
         [this] {
             message(WM_ACTIVATEAPP, FALSE);
             message(WM_ACTIVATEAPP, TRUE);
         },
         {"GetFocus", "GetCursorPos", "GetKeyboardState"},
         cursor},
        {"the capture goes to another window",
         [this, other] { message(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(other)); }, both,
         cursor},
        {"a move or resize loop ends", [this] { message(WM_EXITSIZEMOVE); }, keyState, none},
        {"the host asks again", [this] { keys.SetFrameFromMessages(true); }, keyState, none},
        {"a key state read fails",
         [this] {
             message(0x0101, 0x41);
             zorsim::failNext(Op::GetKeyboardState, FALSE);
         },
         keyState, keyState},
    };
    for (const CallsCase& c : cases) {
        SCOPED_TRACE(c.name);
        framedDevice();
        c.between();
        EXPECT_EQ(pollOps(), c.next);
        EXPECT_EQ(pollOps(), c.after);
        keys.EndWindowMessageMode();
    }
}

TEST_F(FrameFromMessagesTest, TheManagerAsksForTheLeavingAtTheFirstMoveAfterEachOne) {
    framedDevice();
    zorsim::clearCalls();
    moveTo(230, 140);
    leave();
    moveTo(240, 150);
    moveTo(250, 160);
    const auto tracked = zorsim::calls(Op::TrackMouseEvent);
    ASSERT_EQ(tracked.size(), 1u) << "once a leaving, at the move after it";
    EXPECT_EQ(tracked[0].arg1, handle(window));
    EXPECT_EQ(tracked[0].arg2, static_cast<std::uintptr_t>(TME_LEAVE));
}

struct CursorCase {
    const char* name;
    std::function<void()> between;
    POINT taken; // the cursor the next poll takes
};

TEST_F(FrameFromMessagesTest, ThePollTakesTheCursorFromTheMessagesWhileTheyKnowIt) {
    HWND other = zorsim::createWindow();
    zorsim::setForeground(window);
    const CursorCase cases[] = {
        {"a move", [this] { moveTo(310, 220); }, {310, 220}},
        {"a button message", [this] { button(WM_LBUTTONDOWN, 320, 230); }, {320, 230}},
        {"a wheel message, at its own place",
         [this] {
             moveTo(310, 220);
             zorsim::setCursorPos(315, 225);
             wheel(120);
         },
         {315, 225}},
        {"the cursor left", [this] { leave(); }, kAsked},
        {"the cursor left, then the wheel turned",
         [this] {
             leave();
             wheel(120);
         },
         kAsked},
        {"a move whose leaving cannot be asked for",
         [this] {
             leave();
             zorsim::failNext(Op::TrackMouseEvent, FALSE);
             moveTo(330, 240);
             zorsim::setCursorPos(kAsked.x, kAsked.y);
         },
         kAsked},
        {"a move whose place cannot be turned into the screen's",
         [this] {
             zorsim::failNext(Op::ClientToScreen, FALSE);
             moveTo(330, 240);
             zorsim::setCursorPos(kAsked.x, kAsked.y);
         },
         kAsked},
        {"a move after the focus went",
         [this] {
             message(WM_KILLFOCUS);
             moveTo(340, 250);
             zorsim::setCursorPos(kAsked.x, kAsked.y);
         },
         kAsked},
        {"the focus back, no move yet",
         [this] {
             message(WM_KILLFOCUS);
             message(WM_SETFOCUS);
             zorsim::setCursorPos(kAsked.x, kAsked.y);
         },
         kAsked},
        {"the focus back, and a move",
         [this] {
             message(WM_KILLFOCUS);
             message(WM_SETFOCUS);
             moveTo(350, 260);
         },
         {350, 260}},
        {"the capture gone to another window",
         [this, other] {
             message(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(other));
             zorsim::setCursorPos(kAsked.x, kAsked.y);
         },
         kAsked},
    };
    for (const CursorCase& c : cases) {
        SCOPED_TRACE(c.name);
        framedDevice();
        c.between();
        device->DealMouse();
        const POINT taken = *device->GetCursorPos();
        EXPECT_EQ(taken.x, c.taken.x);
        EXPECT_EQ(taken.y, c.taken.y);
        sink.take();
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(1000);
    }
}

TEST_F(FrameFromMessagesTest, TheCursorIsAskedForUntilAMoveTellsIt) {
    zorsim::setCursorPos(kAsked.x, kAsked.y);
    openDevice();
    ASSERT_TRUE(keys.SetFrameFromMessages(true));
    message(0x0113); // the mode starts with a message that says nothing of the cursor
    device->DealMouse();
    EXPECT_EQ(pollOps(), (Ops{"GetFocus", "GetCursorPos"}));
    EXPECT_EQ(pollOps(), (Ops{"GetCursorPos"}));
    moveTo(400, 300);
    EXPECT_EQ(pollOps(), (Ops{"GetKeyboardState"}));
    EXPECT_EQ(device->GetCursorPos()->x, 400);

    // A window without the focus when the mode starts: the messages cannot tell.
    keys.EndWindowMessageMode();
    HWND other = zorsim::createWindow(); // in the foreground, with the focus
    moveTo(410, 310);
    ASSERT_TRUE(keys.SetFrameFromMessages(true));
    moveTo(420, 320);
    EXPECT_EQ(pollOps(), (Ops{"GetFocus", "GetCursorPos", "GetKeyboardState"}))
        << "the device's poll before made its frame from the messages";
    EXPECT_EQ(pollOps(), (Ops{"GetCursorPos", "GetKeyboardState"}));
    EXPECT_EQ(zorsim::foreground(), other);
}

TEST_F(FrameFromMessagesTest, TheWheelTurnsAtItsMessagesInOrderWithTheButtons) {
    framedDevice();
    zorsim::turnWheel(360); // DirectInput's count, which the poll does not read
    button(WM_LBUTTONDOWN, 230, 140);
    zorsim::setCursorPos(260, 170);
    wheel(120);
    button(WM_LBUTTONUP, 260, 170);
    zorsim::setCursorPos(300, 210);
    wheel(-240);
    moveTo(300, 210);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_MOUSEMOVE, P(230, 140), 0},
                                                {IM_LBUTTONDOWN, P(230, 140), L},
                                                {IM_MOUSEMOVE, P(260, 170), L},
                                                {IM_WHEEL, 120, L},
                                                {IM_LBUTTONUP, P(260, 170), 0},
                                                {IM_MOUSEMOVE, P(300, 210), 0},
                                                {IM_WHEEL, -240, 0}}));
    EXPECT_EQ(zorsim::calls(Op::GetDeviceState, zorsim::Target::Mouse).size(), 0u);
    // The raw mouse state is the host's own reads'.
    EXPECT_EQ(device->GainMouseState(), DI_OK);
    EXPECT_EQ(device->GetMousePos(nullptr)->z, 360);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{}));
}

TEST_F(FrameFromMessagesTest, AVerticalTurnIsATransitionThatChangesNoButton) {
    framedDevice();
    zorsim::setCursorPos(260, 170);
    wheel(120);
    wheel(0); // no turn, no transition
    ASSERT_EQ(keys.WaitingTransitions(), 1);
    CKBTransition turn{};
    ASSERT_TRUE(keys.PeekTransition(&turn));
    EXPECT_EQ(turn.pt.x, 260);
    EXPECT_EQ(turn.pt.y, 170);
    EXPECT_EQ(turn.time, ::GetTickCount() - 5);
    EXPECT_EQ(turn.hwheel, 0);
    EXPECT_EQ(turn.pressed | turn.released | turn.buttons, 0);

    // Without the setting the vertical wheel's messages make no transition and no call.
    keys.EndWindowMessageMode();
    moveTo(230, 140);
    zorsim::clearCalls();
    wheel(120);
    message(WM_MOUSELEAVE);
    moveTo(240, 150);
    EXPECT_EQ(keys.WaitingTransitions(), 0);
    EXPECT_TRUE(zorsim::calls(Op::TrackMouseEvent).empty());
}

TEST_F(FrameFromMessagesTest, PastTheBoundTurnsMergeIntoTheNewestTransition) {
    framedDevice();
    for (int i = 0; i + 1 < CKB_TRANSITION_CAPACITY; ++i)
        button(i % 2 ? WM_LBUTTONUP : WM_LBUTTONDOWN, 220, 130);
    for (int turn : {120, 240, -120})
        wheel(turn);
    EXPECT_EQ(keys.WaitingTransitions(), CKB_TRANSITION_CAPACITY);
    EXPECT_EQ(keys.DroppedTransitions(), 2u);
    const std::vector<Event> events = pollEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), (Event{IM_WHEEL, 240, L})) << "the three turns in one";
}

TEST_F(FrameFromMessagesTest, ThePollsAroundAChangeOfTheSettingSendEachTurnOnce) {
    openDevice();
    moveTo(220, 130); // the message-fed mode, without the setting
    device->DealMouse();
    sink.take();
    // Each turn reaches both DirectInput's count and the window.
    auto turn = [&](int by) {
        zorsim::turnWheel(by);
        wheel(by);
    };
    turn(120);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_WHEEL, 120, 0}})) << "DirectInput's";
    ASSERT_TRUE(keys.SetFrameFromMessages(true));
    turn(240);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_WHEEL, 240, 0}}))
        << "the poll that finds the setting on: DirectInput's only";
    turn(360);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_WHEEL, 360, 0}})) << "the message's";
    turn(480);
    ASSERT_TRUE(keys.SetFrameFromMessages(false));
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_WHEEL, 480, 0}}))
        << "the poll that finds it off: the message's only, DirectInput's held 360 and 480";
    turn(600);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_WHEEL, 600, 0}})) << "DirectInput's again";
}

TEST_F(FrameFromMessagesTest, TheKeyStateIsKeptWhileNoInputMessageReachedTheWindow) {
    framedDevice();
    device->SetMousePrecision(-1); // every quiet poll sends a move, with the modifiers it sees
    const std::vector<Event> still{{IM_MOUSEMOVE, P(220, 130), 0}};
    // The thread's state changes without a message: no copy is made, so it is not seen.
    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    keys.KeyState()[0x41] = 0x80; // the host's own write, undone as a copy would
    EXPECT_EQ(pollEvents(), still);
    EXPECT_EQ(keys.KeyState()[0x41], 0);
    moveTo(300, 210);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_MOUSEMOVE, P(300, 210), SHIFT}}))
        << "a move: copied";
    zorsim::setVirtualKey(VK_SHIFT, 0);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_MOUSEMOVE, P(300, 210), SHIFT}}));
    keys.Refresh();
    EXPECT_EQ(keys.KeyState()[VK_SHIFT], 0x80) << "a host's own Refresh: the last copy too";
    ASSERT_TRUE(keys.SetFrameFromMessages(true));
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_MOUSEMOVE, P(300, 210), 0}}))
        << "asked again: copied";
}

// Key events and characters come in polls made from the messages as in the plain mode, at
// their place among the transitions, also in a poll that has nothing else waiting; their
// messages have the next poll copy the key state.
TEST_F(FrameFromMessagesTest, KeyEventsAndTextComeInPollsMadeFromTheMessages) {
    ASSERT_TRUE(keys.SetKeyEvents(true));
    ASSERT_TRUE(keys.SetTextInput(true));
    framedDevice();
    const int a = 0x1E | 'A' << 8;
    message(WM_KEYDOWN, 'A', zorsim::keyParam(0x1E, true));
    message(WM_CHAR, 'a', zorsim::keyParam(0x1E, true));
    message(WM_KEYUP, 'A', zorsim::keyParam(0x1E, false));
    zorsim::clearCalls();
    EXPECT_EQ(pollEvents(),
              (std::vector<Event>{{IM_KEYDOWN, a, 0}, {IM_CHAR, 'a', 0}, {IM_KEYUP, a, 0}}))
        << "only key events waiting";
    Ops ops;
    for (const zorsim::Call& call : zorsim::calls())
        ops.push_back(zorsim::toString(call.op));
    EXPECT_EQ(ops, Ops{"GetKeyboardState"}) << "the cursor the messages', the key state copied";
    message(WM_KEYDOWN, 'A', zorsim::keyParam(0x1E, true));
    wheel(-120);
    button(WM_LBUTTONDOWN, 230, 140);
    message(WM_KEYUP, 'A', zorsim::keyParam(0x1E, false));
    button(WM_LBUTTONUP, 230, 140);
    EXPECT_EQ(pollEvents(), (std::vector<Event>{{IM_KEYDOWN, a, 0},
                                                {IM_WHEEL, -120, 0},
                                                {IM_MOUSEMOVE, P(230, 140), 0},
                                                {IM_LBUTTONDOWN, P(230, 140), L},
                                                {IM_KEYUP, a, L},
                                                {IM_LBUTTONUP, P(230, 140), 0}}));
}

// The same input, each poll with the cursor where the messages left it, given to the
// message-fed mode with and without the setting: the same events, poll by poll.
TEST_F(FrameFromMessagesTest, TheEventsAreThoseOfTheMessageFedMode) {
    HWND other = zorsim::createWindow();
    auto session = [&](bool fromMessages) {
        device.reset();
        keys.EndWindowMessageMode();
        zorsim::setForeground(window);
        zorsim::setTickCount(startTick());
        moveTo(220, 130);
        openDevice();
        if (fromMessages)
            keys.SetFrameFromMessages(true);
        std::vector<std::vector<Event>> polls;
        const std::function<void()> steps[] = {
            [&] { moveTo(260, 170); },
            [&] { button(WM_LBUTTONDOWN, 260, 170); },
            [&] { moveTo(300, 210); },
            [&] { leave(); }, // a drag out of the window, captured
            [&] { button(WM_LBUTTONUP, 950, 720); },
            [&] { zorsim::setCursorPos(960, 730); },
            [&] { moveTo(240, 150); },
            // One turn a poll: DirectInput's count sums a poll's turns, the messages give
            // each at its place, in order with the buttons.
            [&] {
                zorsim::turnWheel(120);
                wheel(120);
            },
            [&] {
                zorsim::turnWheel(-240);
                wheel(-240);
            },
            [&] {
                zorsim::setVirtualKey(VK_SHIFT, 0x80);
                message(0x0100, VK_SHIFT);
                button(WM_LBUTTONDOWN, 240, 150);
                button(WM_LBUTTONUP, 240, 150);
            },
            [&] {
                zorsim::setVirtualKey(VK_SHIFT, 0);
                message(0x0101, VK_SHIFT);
                button(WM_RBUTTONDOWN, 250, 160);
            },
            [&] {
                zorsim::setForeground(other);
                message(WM_ACTIVATEAPP, FALSE);
                message(WM_KILLFOCUS);
                zorsim::setCursorPos(800, 600);
            },
            [&] { zorsim::setCursorPos(810, 610); },
            [&] {
                zorsim::setForeground(window);
                message(WM_ACTIVATEAPP, TRUE);
                message(WM_SETFOCUS);
                zorsim::setCursorPos(230, 140);
            },
            [&] { moveTo(235, 145); },
        };
        for (const auto& step : steps) {
            step();
            polls.push_back(pollEvents());
            polls.push_back(pollEvents());
        }
        return polls;
    };
    const auto fed = session(false);
    EXPECT_EQ(session(true), fed);
    auto sent = [&](Event e) {
        for (const auto& events : fed)
            for (const Event& got : events)
                if (got == e)
                    return true;
        return false;
    };
    EXPECT_TRUE(sent({IM_MOUSEMOVE, P(900, 700), L})) << "the drag out of the window";
    EXPECT_TRUE(sent({IM_LBUTTONUP, P(950, 720), 0}));
    EXPECT_TRUE(sent({IM_WHEEL, -240, 0}));
    EXPECT_TRUE(sent({IM_LBUTTONDOWN, P(240, 150), L | SHIFT}));
    EXPECT_TRUE(sent({IM_RBUTTONUP, P(250, 160), 0})) << "the focus gone with the button held";
    EXPECT_TRUE(sent({IM_MOUSEMOVE, P(230, 140), 0})) << "the focus back, the cursor asked for";
}

TEST_F(FrameFromMessagesTest, TheSettingTakesAPlaceAndEndsWithTheMode) {
    EXPECT_FALSE(keys.FrameFromMessages());
    ASSERT_TRUE(keys.SetFrameFromMessages(true));
    EXPECT_TRUE(keys.FrameFromMessages());
    EXPECT_FALSE(keys.IsWindowMessageMode()) << "taken before the mode starts";
    alignas(CKBManager) unsigned char room[7][sizeof(CKBManager)];
    CKBManager* others[7];
    for (int i = 0; i < 7; ++i) {
        others[i] = new (room[i]) CKBManager;
        ASSERT_TRUE(others[i]->SetFrameFromMessages(true));
    }
    CKBManager ninth;
    EXPECT_FALSE(ninth.SetFrameFromMessages(true)) << "eight places";
    EXPECT_FALSE(ninth.FrameFromMessages());
    EXPECT_TRUE(ninth.SetFrameFromMessages(false)) << "nothing to give back";
    ASSERT_TRUE(keys.SetFrameFromMessages(false));
    EXPECT_TRUE(ninth.SetFrameFromMessages(true)) << "the place given back";
    ninth.EndWindowMessageMode();
    for (CKBManager* manager : others)
        manager->EndWindowMessageMode();

    ASSERT_TRUE(keys.SetFrameFromMessages(true));
    moveTo(220, 130);
    EXPECT_TRUE(keys.IsWindowMessageMode());
    keys.EndWindowMessageMode();
    EXPECT_FALSE(keys.FrameFromMessages()) << "ending the mode forgets it";
}

TEST_F(FrameFromMessagesTest, PastEightFramedDevicesAPollIsMadeAsWithoutTheSetting) {
    framedDevice();
    std::unique_ptr<ZORInputDevice> devices[8];
    for (auto& each : devices) {
        each = std::make_unique<ZORInputDevice>();
        ZORInputInit init = record(true, true);
        ASSERT_EQ(each->Init(&init), 0);
        each->DealMouse();
        each->DealMouse();
    }
    sink.take();
    zorsim::clearCalls();
    zorsim::turnWheel(120);
    devices[7]->DealMouse(); // the ninth: the table holds the fixture's device and seven more
    EXPECT_EQ(zorsim::calls(Op::GetDeviceState, zorsim::Target::Mouse).size(), 1u);
    EXPECT_EQ(zorsim::calls(Op::GetCursorPos).size(), 1u);
    EXPECT_EQ(sink.take(), (std::vector<Event>{{IM_WHEEL, 120, 0}}));
    zorsim::clearCalls();
    devices[6]->DealMouse();
    EXPECT_TRUE(zorsim::calls(Op::GetDeviceState, zorsim::Target::Mouse).empty());
}

TEST_F(FrameFromMessagesTest, ADeviceMadeWhereAFramedOneWasMakesItsFirstPollAsANewOne) {
    framedDevice();
    ZORInputDevice* at = device.get();
    at->~ZORInputDevice();
    new (at) ZORInputDevice;
    ZORInputInit init = record(true, true);
    ASSERT_EQ(at->Init(&init), 0);
    zorsim::turnWheel(120);
    zorsim::clearCalls();
    at->DealMouse();
    EXPECT_EQ(zorsim::calls(Op::GetDeviceState, zorsim::Target::Mouse).size(), 1u);
    EXPECT_EQ(sink.take(), (std::vector<Event>{{IM_WHEEL, 120, 0}}));
}

} // namespace
