// The keyboard manager's message-fed mode: the window's messages between two polls, each
// delivered by the next DealMouse where and when it happened.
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

// The messages, at the client area's (120, 80), which is where the cursor is.
const LPARAM Here = client(120, 80);
const int AtHere = 80 << 16 | 120;
const Msg LDown{WM_LBUTTONDOWN, 0, Here}, LUp{WM_LBUTTONUP, 0, Here},
    LDouble{WM_LBUTTONDBLCLK, 0, Here};
const Msg RDown{WM_RBUTTONDOWN, 0, Here}, RUp{WM_RBUTTONUP, 0, Here};
const Msg MDown{WM_MBUTTONDOWN, 0, Here}, MUp{WM_MBUTTONUP, 0, Here};
const Msg X1Down{WM_XBUTTONDOWN, WPARAM{XBUTTON1} << 16, Here},
    X1Up{WM_XBUTTONUP, WPARAM{XBUTTON1} << 16, Here};
const Msg X2Down{WM_XBUTTONDOWN, WPARAM{XBUTTON2} << 16, Here},
    X2Up{WM_XBUTTONUP, WPARAM{XBUTTON2} << 16, Here};
// WM_MOUSEHWHEEL: the turn in the high word of wParam, the screen position in lParam.
Msg hwheel(int turn) {
    return {WM_MOUSEHWHEEL, static_cast<WPARAM>(static_cast<unsigned>(turn) & 0xFFFF) << 16, Here};
}

constexpr BYTE VK_A = 0x41;

using Polls = std::vector<std::vector<Event>>;

class MessageModeTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        zorsim::setCursorPos(120, 80);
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

    // The messages, `gap` ms apart, each handled as it arrives (its time the tick count).
    void send(std::initializer_list<Msg> messages, HWND to = nullptr, DWORD gap = 10) {
        for (const Msg& m : messages) {
            zorsim::advanceTicks(gap);
            keys.OnWindowMessage(to ? to : window, m.msg, m.wParam, m.lParam);
        }
    }

    // A device whose first poll, at the cursor's place, has been taken.
    ZORInputDevice& primedDevice() {
        ZORInputDevice& dev = openDevice();
        dev.DealMouse();
        sink.take();
        return dev;
    }

    // The events of each of `polls` polls, `interval` ms apart.
    Polls poll(int polls, DWORD interval = 50) {
        Polls out;
        for (int i = 0; i < polls; ++i) {
            zorsim::advanceTicks(interval);
            device->DealMouse();
            out.push_back(sink.take());
        }
        return out;
    }

    const BYTE* array() const { return keys.KeyState(); }
};

struct OrderCase {
    const char* name;
    std::vector<Msg> between;  // all between two polls
    std::vector<Event> events; // what the next poll delivers
};

TEST_F(MessageModeTest, EveryTransitionBeforeAPollIsDeliveredAtThatPollInOrder) {
    const OrderCase cases[] = {
        {"a click", {LDown, LUp}, {{IM_LBUTTONDOWN, AtHere, L}, {IM_LBUTTONUP, AtHere, 0}}},
        {"two clicks make a double click",
         {LDown, LUp, LDown, LUp},
         {{IM_LBUTTONDOWN, AtHere, L},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_LBUTTONDOWN, AtHere, L},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_LBUTTONDBLCLK, AtHere, 0}}},
        {"a double-click message is a press",
         {LDown, LUp, LDouble, LUp},
         {{IM_LBUTTONDOWN, AtHere, L},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_LBUTTONDOWN, AtHere, L},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_LBUTTONDBLCLK, AtHere, 0}}},
        {"right click", {RDown, RUp}, {{IM_RBUTTONDOWN, AtHere, R}, {IM_RBUTTONUP, AtHere, 0}}},
        {"a right double-click message is a press",
         {RDown, RUp, {WM_RBUTTONDBLCLK, 0, Here}, RUp},
         {{IM_RBUTTONDOWN, AtHere, R},
          {IM_RBUTTONUP, AtHere, 0},
          {IM_RBUTTONDOWN, AtHere, R},
          {IM_RBUTTONUP, AtHere, 0},
          {IM_RBUTTONDBLCLK, AtHere, 0}}},
        {"a middle double-click message is a press",
         {MDown, MUp, {WM_MBUTTONDBLCLK, 0, Here}, MUp},
         {{IM_DRAGX, 0, M},
          {IM_DRAGY, 0, M},
          {IM_MBUTTONDOWN, AtHere, M},
          {IM_MBUTTONUP, AtHere, 0},
          {IM_DRAGX, 0, M},
          {IM_DRAGY, 0, M},
          {IM_MBUTTONDOWN, AtHere, M},
          {IM_MBUTTONUP, AtHere, 0}}},
        {"middle click",
         {MDown, MUp},
         {{IM_DRAGX, 0, M},
          {IM_DRAGY, 0, M},
          {IM_MBUTTONDOWN, AtHere, M},
          {IM_MBUTTONUP, AtHere, 0}}},
        {"left then right, in the order pressed",
         {LDown, LUp, RDown, RUp},
         {{IM_LBUTTONDOWN, AtHere, L},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_RBUTTONDOWN, AtHere, R},
          {IM_RBUTTONUP, AtHere, 0}}},
        // As polls at every message see it: the chord starts at the right press and ends
        // when both are up, and the left release follows once it has ended.
        {"a chord pressed and let go",
         {LDown, RDown, LUp, RUp},
         {{IM_LBUTTONDOWN, AtHere, L},
          {IM_DRAGX, 0, L | R},
          {IM_DRAGY, 0, L | R},
          {IM_LBUTTONUP, AtHere, 0}}},
        {"a release of a button not down is no transition", {LUp, RUp, MUp}, {}},
        {"a second press of a button down is no transition",
         {LDown, LDown, LUp},
         {{IM_LBUTTONDOWN, AtHere, L}, {IM_LBUTTONUP, AtHere, 0}}},
        {"the extra buttons, not asked for", {X1Down, X1Up, X2Down, X2Up, hwheel(120)}, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        primedDevice();
        for (const Msg& m : c.between)
            send({m});
        EXPECT_EQ(poll(2), (Polls{c.events, {}}));
        EXPECT_EQ(keys.WaitingTransitions(), 0);
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(10000); // no double click with the next case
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
    send({{WM_RBUTTONDOWN, 0, Here}});
    zorsim::setVirtualKey(VK_CONTROL, 0);
    zorsim::setVirtualKey(VK_MENU, 0x80);
    send({{WM_RBUTTONUP, 0, Here}});
    zorsim::setVirtualKey(VK_MENU, 0);
    zorsim::setVirtualKey(VK_CONTROL, 0x80);
    // The thread now has only Ctrl down; each transition carries what was down at it.
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L | SHIFT},
                                                   {IM_LBUTTONUP, AtHere, SHIFT | CTRL | ALT},
                                                   {IM_RBUTTONDOWN, AtHere, R | CTRL},
                                                   {IM_RBUTTONUP, AtHere, ALT}}));
    EXPECT_EQ(array()[VK_CONTROL], 0x80) << "after the transitions, the thread's keys";
    EXPECT_EQ(array()[VK_SHIFT], 0);
}

// A click at A while the hand goes on to B: the click where it happened, the move to B last.
TEST_F(MessageModeTest, EachTransitionIsWhereItsMessageWasAndTheCallEndsAtTheCursorNow) {
    primedDevice(); // the cursor at (120, 80)
    zorsim::setClientOrigin(window, 100,
                            40); // the client area's (50, 60) is the screen's (150, 100)
    send({{WM_LBUTTONDOWN, 0, client(50, 60)}, {WM_LBUTTONUP, 0, client(50, 60)}});
    zorsim::setCursorPos(511, 100 + 361);
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_MOUSEMOVE, P(150, 100), 0},
                                                   {IM_LBUTTONDOWN, P(150, 100), L},
                                                   {IM_LBUTTONUP, P(150, 100), 0},
                                                   {IM_MOUSEMOVE, P(511, 461), 0}}));
    EXPECT_EQ(device->GetCursorPos()->x, 511);
    // A position left of and above the client area, as a captured drag brings.
    send({{WM_LBUTTONDOWN, 0, client(-160, -50)}});
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_MOUSEMOVE, P(-60, -10), 0},
                                                   {IM_LBUTTONDOWN, P(-60, -10), L},
                                                   {IM_MOUSEMOVE, P(511, 461), L}}));
}

// Polls at every message would see the motion up to a message with the buttons as they were
// before it: a drag while they drag, a move otherwise; the drags of a call add up to the
// motion made while dragging.
TEST_F(MessageModeTest, DragDeltasAddUpToTheMotionMadeWhileDragging) {
    primedDevice(); // (120, 80)
    send({{WM_MBUTTONDOWN, 0, client(130, 90)},
          {WM_MBUTTONUP, 0, client(170, 60)},
          {WM_MBUTTONDOWN, 0, client(200, 100)}});
    zorsim::setCursorPos(230, 110);
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_MOUSEMOVE, P(130, 90), 0},
                                                   {IM_DRAGX, 0, M},
                                                   {IM_DRAGY, 0, M},
                                                   {IM_MBUTTONDOWN, P(130, 90), M},
                                                   {IM_DRAGX, 40, M},
                                                   {IM_DRAGY, -30, M},
                                                   {IM_MBUTTONUP, P(170, 60), 0},
                                                   {IM_MOUSEMOVE, P(200, 100), 0},
                                                   {IM_DRAGX, 0, M},
                                                   {IM_DRAGY, 0, M},
                                                   {IM_MBUTTONDOWN, P(200, 100), M},
                                                   {IM_DRAGX, 30, M},
                                                   {IM_DRAGY, 10, M}}));
}

// A host that polls after every message gets no click at the message that ends a chord, and
// the release of the button held before the chord at its next poll, before any later message:
// one poll gives the same, at the message that ended the chord.
TEST_F(MessageModeTest, TheMessageThatEndsAChordSendsTheReleaseOfTheButtonHeldBeforeIt) {
    const OrderCase cases[] = {
        {"a chord, then a left click",
         {LDown, RDown, RUp, LUp, LDown, LUp},
         {{IM_LBUTTONDOWN, AtHere, L},
          {IM_DRAGX, 0, L | R},
          {IM_DRAGY, 0, L | R},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_LBUTTONDOWN, AtHere, L},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_LBUTTONDBLCLK, AtHere, 0}}},
        {"a chord ended by the right button, then a right click",
         {LDown, RDown, LUp, RUp, RDown, RUp},
         {{IM_LBUTTONDOWN, AtHere, L},
          {IM_DRAGX, 0, L | R},
          {IM_DRAGY, 0, L | R},
          {IM_LBUTTONUP, AtHere, 0},
          {IM_RBUTTONDOWN, AtHere, R},
          {IM_RBUTTONUP, AtHere, 0}}},
        {"a chord started from the right, then a left click",
         {RDown, LDown, LUp, RUp, LDown, LUp},
         {{IM_RBUTTONDOWN, AtHere, R},
          {IM_DRAGX, 0, L | R},
          {IM_DRAGY, 0, L | R},
          {IM_RBUTTONUP, AtHere, 0},
          {IM_LBUTTONDOWN, AtHere, L},
          {IM_LBUTTONUP, AtHere, 0}}},
        // The focus goes with the middle button held too: its release comes first, as at
        // the transition, and the left one after, as at the poll after it.
        {"a chord with the middle button ended by the loss of the focus",
         {LDown, RDown, MDown, {WM_KILLFOCUS}},
         {{IM_LBUTTONDOWN, AtHere, L},
          {IM_DRAGX, 0, L | R},
          {IM_DRAGY, 0, L | R},
          {IM_DRAGX, 0, L | R | M},
          {IM_DRAGY, 0, L | R | M},
          {IM_MBUTTONDOWN, AtHere, L | R | M},
          {IM_MBUTTONUP, AtHere, 0},
          {IM_LBUTTONUP, AtHere, 0}}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        primedDevice();
        for (const Msg& m : c.between)
            send({m});
        EXPECT_EQ(poll(2), (Polls{c.events, {}}));
        EXPECT_EQ(device->IsFullEndDoubleButtonDown(), 1);
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(10000); // no double click with the next case
    }
}

// The release that follows a chord is where and when the message that ended it was, not at
// the poll's cursor and tick: a click 1,110 ms after it, by the messages, is no double click,
// however late the poll came.
TEST_F(MessageModeTest, TheReleaseAfterAChordIsAtTheMessageThatEndedIt) {
    primedDevice(); // (120, 80)
    send({LDown, RDown, RUp, LUp});
    zorsim::setCursorPos(600, 400);
    EXPECT_EQ(poll(1, 1000).front(), (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L},
                                                         {IM_DRAGX, 0, L | R},
                                                         {IM_DRAGY, 0, L | R},
                                                         {IM_LBUTTONUP, AtHere, 0},
                                                         {IM_MOUSEMOVE, P(600, 400), 0}}));
    send({{WM_LBUTTONDOWN, 0, client(600, 400)}}, nullptr, 100);
    send({{WM_LBUTTONUP, 0, client(600, 400)}}, nullptr, 10); // 1,110 ms after the chord
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONDOWN, P(600, 400), L},
                                                   {IM_LBUTTONUP, P(600, 400), 0}}));
}

// A transition straight above or below the place before it still has the motion up to it:
// a drag while the buttons drag.
TEST_F(MessageModeTest, ATransitionStraightAboveOrBelowStillHasItsMotion) {
    primedDevice(); // (120, 80)
    send({{WM_MBUTTONDOWN, 0, client(120, 80)},
          {WM_LBUTTONDOWN, 0, client(120, 95)},
          {WM_LBUTTONUP, 0, client(135, 95)}});
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_DRAGX, 0, M},
                                                   {IM_DRAGY, 0, M},
                                                   {IM_MBUTTONDOWN, AtHere, M},
                                                   {IM_DRAGX, 0, M},
                                                   {IM_DRAGY, 15, M},
                                                   {IM_DRAGX, 0, L | M},
                                                   {IM_DRAGY, 0, L | M},
                                                   {IM_LBUTTONDOWN, P(120, 95), L | M},
                                                   {IM_DRAGX, 15, L | M},
                                                   {IM_DRAGY, 0, L | M},
                                                   {IM_DRAGX, 0, M},
                                                   {IM_DRAGY, 0, M},
                                                   {IM_LBUTTONUP, P(135, 95), M},
                                                   {IM_DRAGX, -15, M},
                                                   {IM_DRAGY, -15, M}}));
}

// Releases are timed by their messages, so the host's poll interval does not matter.
TEST_F(MessageModeTest, DoubleClicksAreTimedByTheMessagesHoweverSlowlyTheHostPolls) {
    const struct {
        DWORD interval;
        DWORD clicksApart;
        bool doubleClick;
    } cases[] = {{16, 80, true},    {250, 80, true},    {1000, 80, true}, {5000, 80, true},
                 {1000, 499, true}, {1000, 500, false}, {16, 600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.clicksApart << " ms apart, polls every " << c.interval);
        primedDevice();
        send({LDown, LUp}, nullptr, 5);
        send({LDown}, nullptr, c.clicksApart - 5);
        send({LUp}, nullptr, 5);
        const auto events = poll(1, c.interval).front();
        ASSERT_EQ(events.size(), c.doubleClick ? 5u : 4u);
        EXPECT_EQ(events.back().code, c.doubleClick ? IM_LBUTTONDBLCLK : IM_LBUTTONUP);
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(10000);
    }
}

// As two polls at the same tick: the first release's clock has not moved.
TEST_F(MessageModeTest, ReleasesInTheSameMillisecondAreNoDoubleClick) {
    primedDevice();
    send({LDown, LUp, LDown, LUp}, nullptr, 0);
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L},
                                                   {IM_LBUTTONUP, AtHere, 0},
                                                   {IM_LBUTTONDOWN, AtHere, L},
                                                   {IM_LBUTTONUP, AtHere, 0}}));
}

// WM_MOUSEHWHEEL's position is the message's (GetMessagePos), not its lParam, which Wine
// fills with client coordinates where Windows documents screen ones.
TEST_F(MessageModeTest, AHorizontalTurnIsWhereItsMessageWas) {
    std::vector<CKBTransition> seen;
    keys.ObserveTransitions(
        [](void* context, const CKBTransition* t) {
            static_cast<std::vector<CKBTransition>*>(context)->push_back(*t);
        },
        &seen);
    keys.SetExtraButtons(true);
    zorsim::setClientOrigin(window, 100, 100);
    zorsim::sendMessage(window, WM_MOUSEHWHEEL, WPARAM{120} << 16, client(20, 30), 777,
                        POINT{120, 130});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pt.x, 120);
    EXPECT_EQ(seen[0].pt.y, 130);
    EXPECT_EQ(seen[0].time, 777u);
    EXPECT_EQ(seen[0].hwheel, 120);
    keys.ObserveTransitions(nullptr, nullptr);
}

TEST_F(MessageModeTest, AClickEachSideOfAPollIsADoubleClickByItsMessagesTimes) {
    primedDevice();
    send({LDown, LUp});
    poll(1, 200);
    send({LDown, LUp}, nullptr, 40); // 280 ms after the first release, by the messages
    EXPECT_EQ(poll(1, 1000).front(), (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L},
                                                         {IM_LBUTTONUP, AtHere, 0},
                                                         {IM_LBUTTONDBLCLK, AtHere, 0}}))
        << "the poll comes 1,280 ms after the first release";
}

TEST_F(MessageModeTest, ExtraButtonsAreReportedOnlyWhenAskedFor) {
    EXPECT_TRUE(keys.SetExtraButtons(true)) << "before the mode starts";
    EXPECT_FALSE(keys.IsWindowMessageMode());
    EXPECT_TRUE(keys.ExtraButtons());
    primedDevice();
    send({X1Down, hwheel(-120), X2Down, X1Up, X2Up, hwheel(120)});
    EXPECT_TRUE(keys.IsWindowMessageMode());
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_XBUTTON1DOWN, AtHere, 0},
                                                   {IM_HWHEEL, -120, 0},
                                                   {IM_XBUTTON2DOWN, AtHere, 0},
                                                   {IM_XBUTTON1UP, AtHere, 0},
                                                   {IM_XBUTTON2UP, AtHere, 0},
                                                   {IM_HWHEEL, 120, 0}}));
    EXPECT_TRUE(keys.SetExtraButtons(false));
    send({X1Down, X1Up, hwheel(120)});
    EXPECT_EQ(poll(1).front(), std::vector<Event>{});
    keys.SetExtraButtons(true);
    keys.EndWindowMessageMode();
    EXPECT_FALSE(keys.ExtraButtons()) << "ending the mode forgets it";
}

// Asked for, X1 and X2 make transitions, which the host's own Refresh takes one at a time;
// not asked for, their messages make none and only set the array's bytes.
TEST_F(MessageModeTest, XButtonsReachTheArrayOneTransitionAtATimeOfTheHostsOwnRefresh) {
    ASSERT_TRUE(keys.SetExtraButtons(true));
    send({X1Down, X2Down, X1Up, X2Up});
    const struct { BYTE x1, x2; } expected[] = {{0x80, 0}, {0x80, 0x80}, {0, 0x80}, {0, 0}, {0, 0}};
    for (const auto& bytes : expected) {
        keys.Refresh();
        EXPECT_EQ(array()[VK_XBUTTON1], bytes.x1);
        EXPECT_EQ(array()[VK_XBUTTON2], bytes.x2);
    }
    ASSERT_TRUE(keys.SetExtraButtons(false));
    send({X1Down, X2Down, X1Up});
    EXPECT_EQ(keys.WaitingTransitions(), 0);
    keys.Refresh();
    EXPECT_EQ(array()[VK_XBUTTON1], 0);
    EXPECT_EQ(array()[VK_XBUTTON2], 0x80);
}

TEST_F(MessageModeTest, TheButtonBytesAreTheMessagesAndTheRestIsTheThreadsState) {
    zorsim::setVirtualKey(VK_LBUTTON, 0x81); // the thread says down, toggled
    zorsim::setVirtualKey(VK_RBUTTON, 0x01);
    zorsim::setVirtualKey(VK_MBUTTON, 0x7F); // bits Windows never sets: only the toggle stays
    zorsim::setVirtualKey(VK_SHIFT, 0x0E);
    zorsim::setVirtualKey(VK_A, 0x80);
    send({RDown});
    keys.Refresh();
    EXPECT_EQ(array()[VK_LBUTTON], 0x01) << "no press message: up, the toggle kept";
    EXPECT_EQ(array()[VK_RBUTTON], 0x81);
    EXPECT_EQ(array()[VK_MBUTTON], 0x01);
    EXPECT_EQ(array()[VK_SHIFT], 0) << "up at the transition's message";
    EXPECT_EQ(array()[VK_A], 0x80);
    EXPECT_EQ(zorsim::calls(Op::GetKeyboardState).size(), 1u);
    keys.Refresh();
    EXPECT_EQ(array()[VK_MBUTTON], 0x01) << "with none waiting too";
    EXPECT_EQ(array()[VK_SHIFT], 0x0E) << "the thread's, outside a transition";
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

// Transitions between two polls past the bound: the oldest are kept, and each further one
// merges into the newest kept, which is therefore always the buttons' state now.
TEST_F(MessageModeTest, ABacklogPastTheBoundKeepsTheOldestAndEndsInTheStateNow) {
    constexpr int kCapacity = CKB_TRANSITION_CAPACITY;
    const struct {
        int leftClicks, rightClicks;
        bool heldAfter; // a last left press, still held
        int waiting, leftDowns, rightDowns;
        unsigned long dropped;
    } cases[] = {
        {kCapacity / 2, 0, false, kCapacity, kCapacity / 2, 0, 0},
        // The press merges into the last release, which leaves the one before unchanged.
        {kCapacity / 2, 0, true, kCapacity - 1, kCapacity / 2, 0, 2},
        {kCapacity / 2 + 1, 0, false, kCapacity, kCapacity / 2, 0, 2},
        // The right clicks past the bound are the ones merged, not the left ones before them.
        {kCapacity / 2 - 1, 10, false, kCapacity, kCapacity / 2 - 1, 1, 18},
        {kCapacity / 2 - 1, 10, true, kCapacity, kCapacity / 2, 1, 19},
        {kCapacity, 0, false, kCapacity, kCapacity / 2, 0, kCapacity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leftClicks << " left clicks, " << c.rightClicks
                                        << " right ones" << (c.heldAfter ? ", held" : ""));
        primedDevice();
        for (int i = 0; i < c.leftClicks; ++i)
            send({LDown, LUp}, nullptr, 1);
        for (int i = 0; i < c.rightClicks; ++i)
            send({RDown, RUp}, nullptr, 1);
        if (c.heldAfter)
            send({LDown});
        EXPECT_EQ(keys.WaitingTransitions(), c.waiting);
        const auto events = poll(1).front();
        int leftDowns = 0, rightDowns = 0, leftUps = 0, rightUps = 0;
        for (const Event& e : events) {
            leftDowns += e.code == IM_LBUTTONDOWN;
            leftUps += e.code == IM_LBUTTONUP;
            rightDowns += e.code == IM_RBUTTONDOWN;
            rightUps += e.code == IM_RBUTTONUP;
        }
        EXPECT_EQ(leftDowns, c.leftDowns);
        EXPECT_EQ(rightDowns, c.rightDowns);
        EXPECT_EQ(rightUps, rightDowns) << "no button that is up is left down";
        EXPECT_EQ(leftUps, c.heldAfter ? leftDowns - 1 : leftDowns);
        EXPECT_EQ(keys.IsDown(VK_LBUTTON), c.heldAfter);
        EXPECT_EQ(keys.DroppedTransitions(), c.dropped);
        send({LUp});
        const auto last = poll(1).front();
        EXPECT_EQ(last.size() > 0 && last.front().code == IM_LBUTTONUP, c.heldAfter);
        keys.EndWindowMessageMode();
        EXPECT_EQ(keys.DroppedTransitions(), 0u);
        zorsim::advanceTicks(10000);
    }
}

// The bound is 2,048 transitions, a number hosts size their own arrays by: the 2,048th is
// kept, the 2,049th merges.
TEST_F(MessageModeTest, TheBoundIs2048Transitions) {
    static_assert(CKB_TRANSITION_CAPACITY == 2048, "the documented bound");
    primedDevice();
    for (int i = 0; i < 1024; ++i)
        send({LDown, LUp}, nullptr, 1);
    EXPECT_EQ(keys.WaitingTransitions(), 2048);
    EXPECT_EQ(keys.DroppedTransitions(), 0u);
    send({RDown}, nullptr, 1);
    EXPECT_EQ(keys.WaitingTransitions(), 2048);
    EXPECT_EQ(keys.DroppedTransitions(), 1u);
}

// Past the bound, a merged transition that leaves the buttons as the one before it is removed,
// whatever its modifier keys: only a change of the buttons (or a wheel turn) earns a step.
TEST_F(MessageModeTest, AMergedTransitionThatChangesNoButtonIsRemovedWhateverItsKeys) {
    constexpr int kCapacity = CKB_TRANSITION_CAPACITY;
    primedDevice();
    for (int i = 0; i < kCapacity / 2 - 1; ++i)
        send({LDown, LUp}, nullptr, 1);
    send({LDown, LUp}, nullptr, 1); // the last one kept: the release
    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    send({LDown}, nullptr, 1); // merges into the release and changes nothing against the press
    EXPECT_EQ(keys.WaitingTransitions(), kCapacity - 1);
    EXPECT_EQ(keys.DroppedTransitions(), 2u);
    CKBTransition newest{};
    for (int i = 0; i < kCapacity - 1; ++i)
        keys.NextTransition(&newest);
    EXPECT_EQ(newest.modifiers, 0) << "the press before it, kept as it was";
    EXPECT_EQ(newest.buttons, CKB_LBUTTON);
}

// The queue is a ring: a backlog that runs past its end after earlier transitions were taken
// keeps its order, and a merged transition past the bound takes the newest's modifier keys.
TEST_F(MessageModeTest, ABacklogWrapsAroundTheQueueAndAMergedStepHasTheNewestKeys) {
    constexpr int kCapacity = CKB_TRANSITION_CAPACITY;
    primedDevice();
    for (int i = 0; i < kCapacity / 2 - 3; ++i)
        send({LDown, LUp}, nullptr, 1);
    poll(1); // the head is now near the end of the queue
    send({RDown, RUp}, nullptr, 1);
    for (int i = 0; i < kCapacity / 2 - 2; ++i)
        send({LDown, LUp}, nullptr, 1);
    send({MDown, LDown}, nullptr, 1); // the last one kept: the left press
    zorsim::setVirtualKey(VK_MENU, 0x80);
    send({MUp}, nullptr, 1); // merges into it
    EXPECT_EQ(keys.WaitingTransitions(), kCapacity);
    EXPECT_EQ(keys.DroppedTransitions(), 1u);
    const auto events = poll(1).front();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], (Event{IM_RBUTTONDOWN, AtHere, R})) << "the oldest first";
    EXPECT_EQ(events[1], (Event{IM_RBUTTONUP, AtHere, 0}));
    // The merged step presses the left button and releases the middle one, with Alt.
    EXPECT_EQ(
        std::vector<Event>(events.end() - 2, events.end()),
        (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L | ALT}, {IM_MBUTTONUP, AtHere, L | ALT}}));
}

TEST_F(MessageModeTest, AnObserverSeesEveryTransitionAsItArrives) {
    std::vector<CKBTransition> seen;
    auto observe = [](void* context, const CKBTransition* transition) {
        static_cast<std::vector<CKBTransition>*>(context)->push_back(*transition);
    };
    EXPECT_TRUE(keys.ObserveTransitions(observe, &seen)) << "before the mode starts";
    zorsim::setClientOrigin(window, 10, 20);
    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    const DWORD start = GetTickCount();
    send({{WM_LBUTTONDOWN, 0, client(5, 6)}, {WM_RBUTTONDOWN, 0, client(7, 8)}});
    zorsim::setVirtualKey(VK_SHIFT, 0);
    zorsim::sendMessage(window, WM_KILLFOCUS, 0, 0, start + 99, POINT{300, 200});
    ASSERT_EQ(seen.size(), 3u);
    const struct {
        LONG x, y;
        DWORD time;
        unsigned char buttons, pressed, released, modifiers;
    } expected[] = {{15, 26, start + 10, CKB_LBUTTON, CKB_LBUTTON, 0, CKB_SHIFT},
                    {17, 28, start + 20, CKB_LBUTTON | CKB_RBUTTON, CKB_RBUTTON, 0, CKB_SHIFT},
                    {300, 200, start + 99, 0, 0, CKB_LBUTTON | CKB_RBUTTON, 0}};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].pt.x, expected[i].x);
        EXPECT_EQ(seen[i].pt.y, expected[i].y);
        EXPECT_EQ(seen[i].time, expected[i].time);
        EXPECT_EQ(seen[i].hwheel, 0);
        EXPECT_EQ(seen[i].buttons, expected[i].buttons);
        EXPECT_EQ(seen[i].pressed, expected[i].pressed);
        EXPECT_EQ(seen[i].released, expected[i].released);
        EXPECT_EQ(seen[i].modifiers, expected[i].modifiers);
    }
    EXPECT_TRUE(keys.ObserveTransitions(nullptr, nullptr));
    send({LDown});
    EXPECT_EQ(seen.size(), 3u) << "no longer observed";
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
        EXPECT_EQ(lost[lost.size() - 2], (Event{IM_LBUTTONUP, AtHere, 0}));
        EXPECT_EQ(lost.back(), (Event{IM_MBUTTONUP, AtHere, 0}));
        EXPECT_EQ(zorsim::capture(), nullptr);
        send({LUp, MUp}); // the releases, when they still arrive
        EXPECT_EQ(poll(2), (std::vector<std::vector<Event>>{{}, {}}));
        send({LDown});
        EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L}}));
        keys.EndWindowMessageMode();
        zorsim::setVirtualKey(VK_LBUTTON, 0);
        zorsim::setVirtualKey(VK_MBUTTON, 0);
        zorsim::advanceTicks(10000);
    }
}

TEST_F(MessageModeTest, ActivationAndItsOwnCaptureKeepTheButtonsDown) {
    primedDevice();
    send({LDown, {WM_ACTIVATEAPP, TRUE}, {WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window)}});
    EXPECT_EQ(poll(2), (std::vector<std::vector<Event>>{{{IM_LBUTTONDOWN, AtHere, L}}, {}}));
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
    EXPECT_EQ(poll(3), (std::vector<std::vector<Event>>{{{IM_LBUTTONUP, AtHere, 0}}, {}, {}}));
}

// The capture is given back at the first poll once every button is up, after the window's
// own handling of the release; a press before that keeps it.
TEST_F(MessageModeTest, ThePressCapturesTheMouseUntilThePollAfterEveryButtonIsUp) {
    primedDevice();
    send({LDown});
    EXPECT_EQ(zorsim::capture(), window);
    send({RDown, LUp, RUp});
    EXPECT_EQ(zorsim::capture(), window);
    poll(1);
    EXPECT_EQ(zorsim::capture(), nullptr);
    EXPECT_TRUE(keys.IsWindowMessageMode()) << "the WM_CAPTURECHANGED of the release";
    zorsim::advanceTicks(1000); // the clicks below are no double click with the chord's release
    send({LDown, LUp, LDown});
    EXPECT_EQ(zorsim::calls(Op::SetCapture).size(), 2u) << "the second press kept the first's";
    send({LUp});
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L},
                                                   {IM_LBUTTONUP, AtHere, 0},
                                                   {IM_LBUTTONDOWN, AtHere, L},
                                                   {IM_LBUTTONUP, AtHere, 0},
                                                   {IM_LBUTTONDBLCLK, AtHere, 0}}));
    EXPECT_EQ(zorsim::capture(), nullptr);
}

// Win32's drag pattern, with every message forwarded first: the window procedure takes the
// capture in its press handler and gives it back in its release handler. The capture is its
// own throughout: it still has it when it handles the release, and is told of no loss before.
// A capture it keeps after the release cannot be told from the manager's and goes at the
// poll; one it takes before forwarding the press is left alone.
TEST_F(MessageModeTest, ACaptureTheWindowTakesInItsPressHandlerIsItsOwn) {
    bool dragging = false, heldAtRelease = false, releases = true;
    int lost = 0;
    zorsim::setWindowProcedure([&](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
        keys.OnWindowMessage(w, msg, wParam, lParam);
        if (msg == WM_LBUTTONDOWN) {
            SetCapture(w);
            dragging = true;
        } else if (msg == WM_CAPTURECHANGED && dragging) {
            ++lost;
        } else if (msg == WM_LBUTTONUP) {
            heldAtRelease = GetCapture() == w;
            dragging = false;
            if (releases)
                ReleaseCapture();
        }
    });
    primedDevice();
    const DWORD now = GetTickCount();
    zorsim::sendMessage(window, WM_LBUTTONDOWN, 0, Here, now, {120, 80});
    zorsim::sendMessage(window, WM_LBUTTONUP, 0, Here, now + 10, {120, 80});
    EXPECT_TRUE(heldAtRelease);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(zorsim::capture(), nullptr);
    EXPECT_EQ(poll(1).front(),
              (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L}, {IM_LBUTTONUP, AtHere, 0}}));
    releases = false;
    zorsim::sendMessage(window, WM_LBUTTONDOWN, 0, Here, now + 1000, {120, 80});
    zorsim::sendMessage(window, WM_LBUTTONUP, 0, Here, now + 1010, {120, 80});
    EXPECT_EQ(zorsim::capture(), window);
    poll(1);
    EXPECT_EQ(zorsim::capture(), nullptr);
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

// The host's own capture: a WM_CAPTURECHANGED naming the window itself keeps the buttons, and
// one that another window takes during a hold releases them.
TEST_F(MessageModeTest, TheCaptureMovingToTheWindowItselfKeepsAHoldAndToAnotherEndsIt) {
    const HWND other = zorsim::createWindow();
    zorsim::setForeground(window);
    primedDevice();
    send({{WM_ACTIVATEAPP, TRUE}}); // the mode is this window's
    SetCapture(other);
    SetCapture(window); // the host's own: other is told, this window is not
    send({LDown});
    send({{WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window)}});
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L}}));
    SetCapture(other); // WM_CAPTURECHANGED to this window, naming the other
    EXPECT_EQ(poll(1).front(), (std::vector<Event>{{IM_LBUTTONUP, AtHere, 0}}));
    EXPECT_EQ(zorsim::capture(), other) << "the other window's capture is left alone";
}

// A manager whose mode ends while a button is held under the host's capture (so that it took
// none) leaves nothing behind in its place: the next manager there reads the button up.
TEST_F(MessageModeTest, ThePlaceOfAModeEndedDuringAHoldStartsWithTheButtonsUp) {
    SetCapture(window);
    send({LDown});
    keys.EndWindowMessageMode();
    CKBManager next;
    next.OnWindowMessage(window, WM_RBUTTONDOWN, 0, Here);
    next.Refresh();
    next.Refresh();
    EXPECT_FALSE(next.IsDown(VK_LBUTTON));
    EXPECT_TRUE(next.IsDown(VK_RBUTTON));
    next.EndWindowMessageMode();
}

TEST_F(MessageModeTest, AWindowlessMessageStartsNoModeAndCountsForNothing) {
    keys.OnWindowMessage(nullptr, WM_LBUTTONDOWN, 0, Here);
    EXPECT_FALSE(keys.IsWindowMessageMode());
    send({RDown}); // the window's first message
    EXPECT_EQ(keys.WaitingTransitions(), 1);
    keys.Refresh();
    EXPECT_FALSE(keys.IsDown(VK_LBUTTON));
    EXPECT_TRUE(keys.IsDown(VK_RBUTTON));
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

// A place taken only for the extra buttons, before the mode started, is given back when they
// are switched off again; one of a manager in the mode is kept.
TEST_F(MessageModeTest, SwitchingTheExtraButtonsOffGivesBackThePlaceTheyTook) {
    CKBManager managers[8];
    ASSERT_TRUE(managers[0].SetExtraButtons(true));
    for (int i = 1; i < 8; ++i)
        managers[i].OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    keys.OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(keys.IsWindowMessageMode()) << "eight places taken";
    EXPECT_FALSE(keys.SetExtraButtons(true));
    EXPECT_TRUE(managers[0].SetExtraButtons(false));
    keys.OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(keys.IsWindowMessageMode()) << "the place given back";
    EXPECT_TRUE(managers[1].SetExtraButtons(true));
    EXPECT_TRUE(managers[1].SetExtraButtons(false));
    EXPECT_TRUE(managers[1].IsWindowMessageMode()) << "a manager in the mode keeps its place";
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
        zorsim::setCursorPos(120, 80);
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
    EXPECT_EQ(today.second, (std::vector<Event>{{IM_LBUTTONDOWN, AtHere, L},
                                                {IM_MOUSEMOVE, AtHere, L},
                                                {IM_LBUTTONUP, AtHere, 0},
                                                {IM_RBUTTONDOWN, AtHere, R},
                                                {IM_DRAGX, 0, L | R},
                                                {IM_DRAGY, 0, L | R},
                                                {IM_RBUTTONUP, AtHere, 0},
                                                {IM_LBUTTONDOWN, AtHere, L},
                                                {IM_LBUTTONUP, AtHere, 0},
                                                {IM_LBUTTONDBLCLK, AtHere, 0}}))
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
