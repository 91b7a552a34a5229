// The keyboard manager's message-fed mode: the window's messages between two polls, presented
// one transition per Refresh, as DealMouse reports them.
#include "SimFixture.h"

#include <new>

namespace {

using zorsim::Op;

constexpr unsigned L = IMF_LBUTTON, R = IMF_RBUTTON, M = IMF_MBUTTON, SHIFT = IMF_SHIFT,
                   CTRL = IMF_CONTROL, ALT = IMF_ALT;

// A window message as the window procedure gets it.
struct Msg {
    UINT msg;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

const Msg LDown{WM_LBUTTONDOWN}, LUp{WM_LBUTTONUP}, LDouble{WM_LBUTTONDBLCLK};
const Msg RDown{WM_RBUTTONDOWN}, RUp{WM_RBUTTONUP};
const Msg MDown{WM_MBUTTONDOWN}, MUp{WM_MBUTTONUP};
const Msg X1Down{WM_XBUTTONDOWN, WPARAM{XBUTTON1} << 16},
    X1Up{WM_XBUTTONUP, WPARAM{XBUTTON1} << 16};
const Msg X2Down{WM_XBUTTONDOWN, WPARAM{XBUTTON2} << 16},
    X2Up{WM_XBUTTONUP, WPARAM{XBUTTON2} << 16};

constexpr BYTE VK_A = 0x41;

const POINT At{120, 80};
const int Here = 80 << 16 | 120;

class MessageModeTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        zorsim::setCursorPos(At.x, At.y);
        // Windows sends WM_CAPTURECHANGED from inside SetCapture and ReleaseCapture; the
        // window procedure forwards it like every other message.
        zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            keys.OnWindowMessage(w, msg, wParam, lParam);
        });
    }
    void TearDown() override {
        keys.EndWindowMessageMode();
        SimTest::TearDown();
    }

    void send(std::initializer_list<Msg> messages, HWND to = nullptr) {
        for (const Msg& m : messages)
            keys.OnWindowMessage(to ? to : window, m.msg, m.wParam, m.lParam);
    }

    // A device whose first poll, at the cursor's place, has been taken.
    ZORInputDevice& primedDevice() {
        ZORInputDevice& dev = openDevice();
        dev.DealMouse();
        sink.take();
        return dev;
    }

    // The events of each of `polls` polls, 50 ms apart.
    std::vector<std::vector<Event>> poll(int polls) {
        std::vector<std::vector<Event>> out;
        for (int i = 0; i < polls; ++i) {
            zorsim::advanceTicks(50);
            device->DealMouse();
            out.push_back(sink.take());
        }
        return out;
    }

    const BYTE* array() const { return keys.KeyState(); }
};

struct OrderCase {
    const char* name;
    std::vector<Msg> between; // all between two polls
    std::vector<std::vector<Event>> polls;
};

TEST_F(MessageModeTest, TransitionsBetweenTwoPollsArePresentedOnePerPollInOrder) {
    const std::vector<Event> none;
    const OrderCase cases[] = {
        {"a click", {LDown, LUp}, {{{IM_LBUTTONDOWN, Here, L}}, {{IM_LBUTTONUP, Here, 0}}, none}},
        {"two clicks make a double click",
         {LDown, LUp, LDown, LUp},
         {{{IM_LBUTTONDOWN, Here, L}},
          {{IM_LBUTTONUP, Here, 0}},
          {{IM_LBUTTONDOWN, Here, L}},
          {{IM_LBUTTONUP, Here, 0}, {IM_LBUTTONDBLCLK, Here, 0}},
          none}},
        {"a double-click message is a press",
         {LDown, LUp, LDouble, LUp},
         {{{IM_LBUTTONDOWN, Here, L}},
          {{IM_LBUTTONUP, Here, 0}},
          {{IM_LBUTTONDOWN, Here, L}},
          {{IM_LBUTTONUP, Here, 0}, {IM_LBUTTONDBLCLK, Here, 0}}}},
        {"right click", {RDown, RUp}, {{{IM_RBUTTONDOWN, Here, R}}, {{IM_RBUTTONUP, Here, 0}}}},
        {"middle click",
         {MDown, MUp},
         {{{IM_DRAGX, 0, M}, {IM_DRAGY, 0, M}, {IM_MBUTTONDOWN, Here, M}},
          {{IM_MBUTTONUP, Here, 0}},
          none}},
        {"left then right, in the order pressed",
         {LDown, LUp, RDown, RUp},
         {{{IM_LBUTTONDOWN, Here, L}},
          {{IM_LBUTTONUP, Here, 0}},
          {{IM_RBUTTONDOWN, Here, R}},
          {{IM_RBUTTONUP, Here, 0}}}},
        {"a chord pressed and let go between two polls, one step at a time",
         {LDown, RDown, LUp, RUp},
         {{{IM_LBUTTONDOWN, Here, L}},
          {{IM_DRAGX, 0, L | R}, {IM_DRAGY, 0, L | R}},
          none,
          none,
          {{IM_LBUTTONUP, Here, 0}}}},
        {"a release of a button not down is no transition", {LUp, RUp, MUp}, {none}},
        {"a second press of a button down is no transition",
         {LDown, LDown, LUp},
         {{{IM_LBUTTONDOWN, Here, L}}, {{IM_LBUTTONUP, Here, 0}}, none}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        primedDevice();
        for (const Msg& m : c.between)
            send({m});
        EXPECT_EQ(poll(static_cast<int>(c.polls.size())), c.polls);
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(10000); // no double click with the next case
    }
}

TEST_F(MessageModeTest, XButtonsReachTheArrayOneTransitionAtATime) {
    send({X1Down, X2Down, X1Up, X2Up});
    const struct { BYTE x1, x2; } expected[] = {{0x80, 0}, {0x80, 0x80}, {0, 0x80}, {0, 0}, {0, 0}};
    for (const auto& bytes : expected) {
        keys.Refresh();
        EXPECT_EQ(array()[VK_XBUTTON1], bytes.x1);
        EXPECT_EQ(array()[VK_XBUTTON2], bytes.x2);
    }
}

TEST_F(MessageModeTest, ATransitionKeepsTheModifierKeysOfItsMoment) {
    primedDevice();
    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    send({LDown});
    zorsim::setVirtualKey(VK_CONTROL, 0x80);
    zorsim::setVirtualKey(VK_MENU, 0x80);
    send({LUp});
    zorsim::setVirtualKey(VK_SHIFT, 0);
    zorsim::setVirtualKey(VK_MENU, 0);
    // The thread now has only Ctrl down; the two transitions carry what was down at each.
    EXPECT_EQ(poll(3), (std::vector<std::vector<Event>>{{{IM_LBUTTONDOWN, Here, L | SHIFT}},
                                                        {{IM_LBUTTONUP, Here, SHIFT | CTRL | ALT}},
                                                        {}}));
    EXPECT_EQ(array()[VK_CONTROL], 0x80) << "with nothing waiting, the thread's keys";
    EXPECT_EQ(array()[VK_SHIFT], 0);
}

TEST_F(MessageModeTest, TheButtonBytesAreTheMessagesAndTheRestIsTheThreadsState) {
    zorsim::setVirtualKey(VK_LBUTTON, 0x81); // the thread says down, toggled
    zorsim::setVirtualKey(VK_RBUTTON, 0x01);
    zorsim::setVirtualKey(VK_A, 0x80);
    send({RDown});
    keys.Refresh();
    EXPECT_EQ(array()[VK_LBUTTON], 0x01) << "no press message: up, the toggle kept";
    EXPECT_EQ(array()[VK_RBUTTON], 0x81);
    EXPECT_EQ(array()[VK_A], 0x80);
    EXPECT_EQ(zorsim::calls(Op::GetKeyboardState).size(), 1u);
}

TEST_F(MessageModeTest, AFailedKeyStateReadStillPresentsTheTransitions) {
    zorsim::setVirtualKey(VK_A, 0x80);
    send({LDown, LUp});
    zorsim::failNext(Op::GetKeyboardState, FALSE);
    keys.Refresh();
    EXPECT_EQ(array()[VK_A], 0);
    EXPECT_EQ(array()[VK_LBUTTON], 0x80);
    keys.Refresh();
    EXPECT_EQ(array()[VK_A], 0x80);
    EXPECT_EQ(array()[VK_LBUTTON], 0);
}

// Clicks between two polls past the 32 transitions kept: the first ones are presented, the
// rest merge into the last step kept, which is always the buttons' state now.
TEST_F(MessageModeTest, ABacklogPastTheBoundEndsInTheButtonsStateNow) {
    const struct {
        int clicks;
        bool heldAfter; // a last press, still held
        int downsPresented;
    } cases[] = {{15, false, 15}, {16, false, 16}, {17, false, 16}, {40, false, 16},
                 {15, true, 16},  {16, true, 16},  {40, true, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clicks << " clicks" << (c.heldAfter ? ", held" : ""));
        primedDevice();
        for (int i = 0; i < c.clicks; ++i)
            send({LDown, LUp});
        if (c.heldAfter)
            send({LDown});
        int downs = 0, ups = 0;
        for (const auto& events : poll(40))
            for (const Event& e : events) {
                downs += e.code == IM_LBUTTONDOWN;
                ups += e.code == IM_LBUTTONUP;
            }
        EXPECT_EQ(downs, c.downsPresented);
        EXPECT_EQ(ups, c.heldAfter ? downs - 1 : downs);
        EXPECT_EQ(keys.IsDown(VK_LBUTTON), c.heldAfter);
        send({LUp});
        const auto last = poll(1).front();
        EXPECT_EQ(last.size() > 0 && last.front().code == IM_LBUTTONUP, c.heldAfter);
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(10000);
    }
}

TEST_F(MessageModeTest, LosingTheInputReleasesTheButtonsUntilANewPress) {
    const struct {
        const char* name;
        Msg loss;
    } cases[] = {
        {"focus", {WM_KILLFOCUS}},
        {"deactivation", {WM_ACTIVATEAPP, FALSE}},
        {"capture taken by another window", {WM_CAPTURECHANGED, 0, LPARAM{12345}}},
        {"capture given up", {WM_CAPTURECHANGED, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        primedDevice();
        send({LDown, MDown});
        zorsim::setVirtualKey(VK_LBUTTON, 0x80); // and the thread still sees them down
        zorsim::setVirtualKey(VK_MBUTTON, 0x80);
        poll(2);
        send({c.loss});
        const auto lost = poll(1).front();
        ASSERT_GE(lost.size(), 2u);
        EXPECT_EQ(lost[lost.size() - 2], (Event{IM_LBUTTONUP, Here, 0}));
        EXPECT_EQ(lost.back(), (Event{IM_MBUTTONUP, Here, 0}));
        EXPECT_EQ(zorsim::capture(), nullptr);
        send({LUp, MUp}); // the releases, when they still arrive
        EXPECT_EQ(poll(2), (std::vector<std::vector<Event>>{{}, {}}));
        send({LDown});
        EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONDOWN, Here, L}}));
        keys.EndWindowMessageMode();
        zorsim::setVirtualKey(VK_LBUTTON, 0);
        zorsim::setVirtualKey(VK_MBUTTON, 0);
        zorsim::advanceTicks(10000);
    }
}

TEST_F(MessageModeTest, ActivationAndItsOwnCaptureKeepTheButtonsDown) {
    primedDevice();
    send({LDown, {WM_ACTIVATEAPP, TRUE}, {WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window)}});
    EXPECT_EQ(poll(2), (std::vector<std::vector<Event>>{{{IM_LBUTTONDOWN, Here, L}}, {}}));
    EXPECT_TRUE(keys.IsDown(VK_LBUTTON));
}

TEST_F(MessageModeTest, AReleaseInAnotherProgramAfterTheFocusWentIsOneUp) {
    primedDevice();
    send({LDown});
    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    poll(1);
    // The focus goes while the button is held; the release happens in the other program's
    // window, so this window sees neither it nor, in its thread's state, the button come up.
    send({{WM_CAPTURECHANGED}, {WM_ACTIVATEAPP, FALSE}, {WM_KILLFOCUS}});
    EXPECT_EQ(poll(3), (std::vector<std::vector<Event>>{{{IM_LBUTTONUP, Here, 0}}, {}, {}}));
}

TEST_F(MessageModeTest, ThePressCapturesTheMouseUntilEveryButtonIsUp) {
    send({LDown});
    EXPECT_EQ(zorsim::capture(), window);
    send({RDown, LUp});
    EXPECT_EQ(zorsim::capture(), window);
    send({RUp});
    EXPECT_EQ(zorsim::capture(), nullptr);
    EXPECT_TRUE(keys.IsWindowMessageMode()) << "the WM_CAPTURECHANGED of the release";
}

TEST_F(MessageModeTest, ACaptureTheHostTookIsLeftAlone) {
    const HWND other = zorsim::createWindow();
    SetCapture(window);
    send({LDown, LUp});
    EXPECT_EQ(zorsim::capture(), window);
    SetCapture(other); // the host moves its own capture while no button is down
    send({LDown});
    EXPECT_EQ(zorsim::capture(), other);
    send({LUp});
    EXPECT_EQ(zorsim::capture(), other);
}

TEST_F(MessageModeTest, EndingTheModeGivesBackTheCaptureAndTheThreadsState) {
    zorsim::setVirtualKey(VK_RBUTTON, 0x80);
    send({LDown, LUp, LDown});
    ASSERT_EQ(zorsim::capture(), window);
    keys.EndWindowMessageMode();
    EXPECT_FALSE(keys.IsWindowMessageMode()) << "its WM_CAPTURECHANGED starts no new mode";
    EXPECT_EQ(zorsim::capture(), nullptr);
    keys.Refresh();
    EXPECT_EQ(array()[VK_LBUTTON], 0) << "the waiting transitions are dropped";
    EXPECT_EQ(array()[VK_RBUTTON], 0x80);
    send({LDown});
    EXPECT_TRUE(keys.IsWindowMessageMode()) << "a later message starts it afresh";
    keys.Refresh();
    EXPECT_EQ(array()[VK_LBUTTON], 0x80);
    EXPECT_EQ(array()[VK_RBUTTON], 0) << "no press message for it in the new mode";
}

TEST_F(MessageModeTest, TheModeIsTheFirstWindowsAndEndsWithIt) {
    const HWND other = zorsim::createWindow();
    send({{WM_NCDESTROY}});
    EXPECT_FALSE(keys.IsWindowMessageMode()) << "a window's last message starts nothing";
    send({LDown}, other);
    send({RDown});
    keys.Refresh();
    EXPECT_EQ(array()[VK_LBUTTON], 0x80);
    EXPECT_EQ(array()[VK_RBUTTON], 0) << "another window's message";
    send({{WM_NCDESTROY}});
    EXPECT_TRUE(keys.IsWindowMessageMode());
    send({{WM_NCDESTROY}}, other);
    EXPECT_FALSE(keys.IsWindowMessageMode());
}

TEST_F(MessageModeTest, AManagerConstructedWhereOneWasLeftInTheModeStartsAfresh) {
    alignas(CKBManager) unsigned char place[sizeof(CKBManager)];
    CKBManager* first = new (place) CKBManager;
    first->OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    ASSERT_TRUE(first->IsWindowMessageMode());
    first->~CKBManager(); // destroyed in the mode, its window still alive
    CKBManager* second = new (place) CKBManager;
    EXPECT_FALSE(second->IsWindowMessageMode());
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    second->Refresh();
    EXPECT_FALSE(second->IsDown(VK_LBUTTON));
    second->~CKBManager();
}

TEST_F(MessageModeTest, EightManagersAtATimeAndTheNinthKeepsTheThreadsState) {
    CKBManager managers[9];
    for (CKBManager& manager : managers)
        manager.OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    keys.OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(managers[i].IsWindowMessageMode()) << i;
    EXPECT_FALSE(managers[8].IsWindowMessageMode());
    EXPECT_FALSE(keys.IsWindowMessageMode());
    managers[8].Refresh();
    EXPECT_FALSE(managers[8].IsDown(VK_LBUTTON)) << "the thread's state: up";
    managers[3].EndWindowMessageMode();
    managers[8].OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(managers[8].IsWindowMessageMode()) << "the place freed";
    for (CKBManager& manager : managers)
        manager.EndWindowMessageMode();
}

// The same input through a manager that never took a message, one that left the mode, and
// one beside a manager in the mode: the same platform calls and events, today's.
TEST_F(MessageModeTest, WithoutTheOptInNothingChanges) {
    CKBManager fed;
    // Every session at the same ticks; a release is never timed against the session before.
    const DWORD start = startTick();
    auto session = [&](CKBManager& manager, bool besideFed) {
        device.reset();
        zorsim::reset();
        window = zorsim::createWindow();
        zorsim::setCursorPos(At.x, At.y);
        zorsim::setTickCount(start);
        if (besideFed)
            fed.OnWindowMessage(window, WM_RBUTTONDOWN, 0, 0);
        ZORInputInit init = record(true, true);
        init.pKBManager = &manager;
        device = std::make_unique<ZORInputDevice>();
        device->Init(&init);
        zorsim::clearCalls();
        const struct {
            unsigned held;
            bool poll;
        } steps[] = {{L, true}, {0, true},  {L, false}, {0, true}, {R, true}, {R | L, true},
                     {0, true}, {M, false}, {0, true},  {L, true}, {0, true}};
        for (const auto& step : steps) {
            zorsim::setVirtualKey(VK_LBUTTON, (step.held & L) ? 0x80 : 0);
            zorsim::setVirtualKey(VK_RBUTTON, (step.held & R) ? 0x80 : 0);
            zorsim::setVirtualKey(VK_MBUTTON, (step.held & M) ? 0x80 : 0);
            zorsim::advanceTicks(50);
            if (step.poll)
                device->DealMouse();
        }
        auto result = std::make_pair(zorsim::calls(), sink.take());
        fed.EndWindowMessageMode();
        return result;
    };
    CKBManager never;
    const auto today = session(never, false);
    EXPECT_EQ(today.second, (std::vector<Event>{{IM_LBUTTONDOWN, Here, L},
                                                {IM_MOUSEMOVE, Here, L},
                                                {IM_LBUTTONUP, Here, 0},
                                                {IM_RBUTTONDOWN, Here, R},
                                                {IM_DRAGX, 0, L | R},
                                                {IM_DRAGY, 0, L | R},
                                                {IM_RBUTTONUP, Here, 0},
                                                {IM_LBUTTONDOWN, Here, L},
                                                {IM_LBUTTONUP, Here, 0},
                                                {IM_LBUTTONDBLCLK, Here, 0}}))
        << "the click and the middle press between two polls are not seen";
    EXPECT_EQ(zorsim::calls(Op::GetKeyboardState).size(), 9u) << "one Refresh a poll";
    for (Op op : {Op::GetKeyState, Op::SetCapture, Op::ReleaseCapture, Op::GetCapture})
        EXPECT_TRUE(zorsim::calls(op).empty()) << zorsim::toString(op);

    CKBManager left;
    left.OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    left.EndWindowMessageMode();
    EXPECT_EQ(session(left, false), today);
    CKBManager beside;
    EXPECT_EQ(session(beside, true), today);
}

} // namespace
