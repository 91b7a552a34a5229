// Sinks that call back into the device, and into its keyboard manager, while DealMouse
// delivers: what each call changes for the rest of the call, and that nothing is left
// dangling (the sanitizer builds run these too).
#include "SimFixture.h"

#include <functional>

namespace {

using zorsim::Op;

constexpr unsigned L = IMF_LBUTTON, M = IMF_MBUTTON;
const int Here = 80 << 16 | 120;
const LPARAM AtHere = Here; // the client area's (120, 80) at the screen's origin

// Records every event, and runs an action once, while the event with the given code is
// being delivered.
class CallingSink : public RecordingSink {
public:
    void callAt(unsigned int code, std::function<void()> action) {
        m_code = code;
        m_action = std::move(action);
    }
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        RecordingSink::OnInputMessage(code, value, modifiers);
        if (code == m_code && m_action) {
            const auto action = std::move(m_action);
            m_action = nullptr;
            action();
        }
    }

private:
    unsigned int m_code = 0;
    std::function<void()> m_action;
};

class CallingSinkTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        freshDevice();
    }

    // A device whose first poll, at (120, 80) with every button up, has been taken.
    void freshDevice() {
        releaseButtons();
        zorsim::setCursorPos(120, 80);
        ZORInputDevice& dev = openDevice(true, true, &calling);
        dev.DealMouse();
        calling.take();
    }

    static void releaseButtons() {
        zorsim::setVirtualKey(VK_MBUTTON, 0);
        zorsim::setVirtualKey(VK_LBUTTON, 0);
    }
    void TearDown() override {
        keys.EndWindowMessageMode();
        other.EndWindowMessageMode();
        SimTest::TearDown();
    }

    // A poll with every kind of event: the middle and left buttons pressed, the wheel turned
    // and the cursor moved.
    std::vector<Event> busyPoll() {
        zorsim::setVirtualKey(VK_MBUTTON, 0x80);
        zorsim::setVirtualKey(VK_LBUTTON, 0x80);
        zorsim::turnWheel(120);
        zorsim::setCursorPos(130, 90);
        device->DealMouse();
        return calling.take();
    }

    // Two clicks for a manager in the message-fed mode, between two polls, `gap` ms apart.
    void twoClicks(DWORD gap = 10) {
        for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            zorsim::advanceTicks(gap);
            keys.OnWindowMessage(window, msg, 0, AtHere);
        }
    }

    CallingSink calling;
    RecordingSink otherSink;
    CKBManager other;
};

const int Moved = 90 << 16 | 130;
const std::vector<Event> kBusy = {{IM_DRAGX, 10, L | M},
                                  {IM_DRAGY, 10, L | M},
                                  {IM_WHEEL, 120, L | M},
                                  {IM_LBUTTONDOWN, Moved, L | M},
                                  {IM_MBUTTONDOWN, Moved, L | M}};

// Setters and queries change nothing the call has already decided, and the state they set is
// the call's from then on.
TEST_F(CallingSinkTest, SettersQueriesAndClearDuringDeliveryLeaveTheCallWhole) {
    const struct {
        const char* name;
        unsigned int at;
        std::function<void(ZORInputDevice&)> call;
    } cases[] = {
        {"the threshold", IM_DRAGX, [](ZORInputDevice& d) { d.SetMousePrecision(1000); }},
        {"the keyboard cleared and polled", IM_DRAGY,
         [](ZORInputDevice& d) {
             d.Clear();
             d.GainKeyBoardState();
         }},
        {"the axis mode", IM_WHEEL, [](ZORInputDevice& d) { d.SetMouseMode(true); }},
        {"acquisition by hand", IM_LBUTTONDOWN,
         [](ZORInputDevice& d) {
             d.MouseUnAcquire();
             d.stopmouseAcquire();
             d.KeyUnAcquire();
         }},
        {"the levels", IM_MBUTTONDOWN,
         [](ZORInputDevice& d) {
             d.SetMouseLevel(6);
             d.SetKeyboardLevel(6);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshDevice();
        calling.callAt(c.at, [&] { c.call(*device); });
        EXPECT_EQ(busyPoll(), kBusy);
    }
}

// A raw read of the mouse replaces the buffer the wheel step reads, as any read does.
TEST_F(CallingSinkTest, ARawMouseReadBeforeTheWheelStepReplacesItsValue) {
    calling.callAt(IM_DRAGY, [&] { device->GainMouseState(); });
    std::vector<Event> expected = kBusy;
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(busyPoll(), expected);
}

// Release gives up the interfaces at once; the call's events are all decided from what it
// read before, so they all come, and nothing calls a released interface.
TEST_F(CallingSinkTest, ReleaseDuringDeliveryEndsTheDevicesInterfacesNotTheCall) {
    calling.callAt(IM_DRAGX, [&] { EXPECT_EQ(device->Release(), 0); });
    EXPECT_EQ(busyPoll(), kBusy);
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
    zorsim::clearCalls();
    device->DealMouse();
    EXPECT_TRUE(zorsim::calls(Op::GetDeviceState).empty());
    EXPECT_EQ(zorsim::auditFaults(), 0);
}

// A new Init from a sink: the step under way goes on with the sink and manager it started
// with, and the next call uses the new ones.
TEST_F(CallingSinkTest, InitDuringDeliveryTakesEffectAtTheNextStep) {
    calling.callAt(IM_WHEEL, [&] {
        ZORInputInit init = record(true, true);
        init.pSink = &otherSink;
        init.pKBManager = &other;
        EXPECT_EQ(device->Init(&init), 0);
    });
    EXPECT_EQ(busyPoll(), kBusy);
    releaseButtons();
    device->DealMouse();
    EXPECT_TRUE(calling.take().empty());
    EXPECT_EQ(otherSink.take(),
              (std::vector<Event>{{IM_LBUTTONUP, Moved, 0}, {IM_MBUTTONUP, Moved, 0}}))
        << "the buttons were seen down, and the new manager reads them up";
}

// In the message-fed mode: the transitions after a step whose sink left the device without a
// sink stay waiting, and the call ends there.
TEST_F(CallingSinkTest, ASinkDroppedDuringTheTransitionsEndsTheCall) {
    twoClicks();
    calling.callAt(IM_LBUTTONUP, [&] {
        ZORInputInit init = record(true, true);
        init.pSink = nullptr;
        EXPECT_EQ(device->Init(&init), 0);
    });
    EXPECT_EQ(device->DealMouse(), 0);
    EXPECT_EQ(calling.take(),
              (std::vector<Event>{{IM_LBUTTONDOWN, Here, L}, {IM_LBUTTONUP, Here, 0}}));
    EXPECT_EQ(keys.WaitingTransitions(), 2);
    EXPECT_EQ(device->DealMouse(), 1);
}

// A sink's Init that gives the device another keyboard manager, during the motion up to a
// transition or during a transition's events, stops the delivery there: the rest waits with
// the manager it came from.
TEST_F(CallingSinkTest, AManagerSwappedDuringTheTransitionsEndsTheirDelivery) {
    const struct {
        const char* name;
        unsigned int at;
        std::vector<Event> events;
        int waiting;
    } cases[] = {
        // The call's own step then goes on with the new manager, at the cursor now.
        {"during the motion",
         IM_MOUSEMOVE,
         {{IM_MOUSEMOVE, 150 << 16 | 200, 0}, {IM_MOUSEMOVE, Here, 0}},
         2},
        {"during a transition",
         IM_LBUTTONDOWN,
         {{IM_MOUSEMOVE, 150 << 16 | 200, 0},
          {IM_LBUTTONDOWN, 150 << 16 | 200, L},
          {IM_LBUTTONUP, Here, 0},
          {IM_MOUSEMOVE, Here, 0}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshDevice();
        // The release further on: no motion up to it may be sent either.
        keys.OnWindowMessage(window, WM_LBUTTONDOWN, 0, 150 << 16 | 200);
        keys.OnWindowMessage(window, WM_LBUTTONUP, 0, 170 << 16 | 220);
        calling.callAt(c.at, [&] {
            ZORInputInit init = record(true, true);
            init.pSink = &calling;
            init.pKBManager = &other;
            EXPECT_EQ(device->Init(&init), 0);
        });
        device->DealMouse();
        EXPECT_EQ(calling.take(), c.events);
        EXPECT_EQ(keys.WaitingTransitions(), c.waiting);
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(10000);
    }
}

// Transitions a sink's own message pump adds while the backlog is full are delivered in the
// same call, and the call still ends, after twice the bound, leaving the rest waiting.
TEST_F(CallingSinkTest, APumpThatKeepsTheBacklogFullEndsTheCallAfterTwiceTheBound) {
    constexpr int kCapacity = CKB_TRANSITION_CAPACITY;
    for (int i = 0; i < kCapacity / 4; ++i)
        twoClicks(1);
    ASSERT_EQ(keys.WaitingTransitions(), kCapacity);
    int delivered = 0;
    struct Pump : ZORInputSink {
        std::function<void(unsigned int)> onEvent;
        void OnInputMessage(unsigned int code, int, unsigned int) override { onEvent(code); }
    } pump;
    bool down = false;
    pump.onEvent = [&](unsigned int code) {
        if (code != IM_LBUTTONDOWN && code != IM_LBUTTONUP)
            return;
        ++delivered;
        // Each transition taken makes room for one more, which the pump fills.
        keys.OnWindowMessage(window, down ? WM_LBUTTONUP : WM_LBUTTONDOWN, 0, AtHere);
        down = !down;
    };
    ZORInputInit init = record(true, true);
    init.pSink = &pump;
    ASSERT_EQ(device->Init(&init), 0);
    device->DealMouse();
    // The call's own Refresh then takes one more, as a host's own Refresh does, and its event
    // brings one more.
    EXPECT_EQ(delivered, 2 * kCapacity + 1);
    EXPECT_EQ(keys.WaitingTransitions(), kCapacity);
    EXPECT_EQ(keys.DroppedTransitions(), 0u);
}

// A sink's Init re-reads the system's double-click time; the releases after it in the same
// call are timed with the new one, as every state a sink sets is the call's from then on.
TEST_F(CallingSinkTest, ADoubleClickTimeAnInitBringsTimesTheReleasesAfterIt) {
    ZORInputInit init = record(true, true);
    init.pSink = &calling;
    twoClicks(); // releases 20 ms apart: a double click at 500 ms
    calling.callAt(IM_LBUTTONDOWN, [&] {
        zorsim::setDoubleClickTime(15);
        EXPECT_EQ(device->Init(&init), 0);
    });
    device->DealMouse();
    EXPECT_EQ(calling.take(), (std::vector<Event>{{IM_LBUTTONDOWN, Here, L},
                                                  {IM_LBUTTONUP, Here, 0},
                                                  {IM_LBUTTONDOWN, Here, L},
                                                  {IM_LBUTTONUP, Here, 0}}));
    // The same within one step: the wheel's event comes before the release's.
    keys.EndWindowMessageMode();
    zorsim::setDoubleClickTime(500);
    ASSERT_EQ(device->Init(&init), 0);
    for (BYTE left : {0x80, 0, 0x80}) {
        zorsim::advanceTicks(10);
        zorsim::setVirtualKey(VK_LBUTTON, left);
        device->DealMouse();
    }
    calling.take();
    calling.callAt(IM_WHEEL, [&] {
        zorsim::setDoubleClickTime(15);
        EXPECT_EQ(device->Init(&init), 0);
    });
    zorsim::advanceTicks(10);
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    zorsim::turnWheel(120);
    device->DealMouse();
    EXPECT_EQ(calling.take(), (std::vector<Event>{{IM_WHEEL, 120, 0}, {IM_LBUTTONUP, Here, 0}}));
    zorsim::setDoubleClickTime(500);
}

// A device copy-assigned from another by its sink takes the other's state, which the rest of
// the call keeps where the press's own step changed it before the event: the middle button's
// flag is set before its press is sent, the left button's after.
TEST_F(CallingSinkTest, ACopyAssignedDuringAPressKeepsTheMiddleButtonsStateOfTheCopy) {
    ZORInputDevice copy;
    ZORInputInit init = record(true, true);
    init.pSink = &calling;
    ASSERT_EQ(copy.Init(&init), 0);
    copy.DealMouse();
    calling.callAt(IM_MBUTTONDOWN, [&] { *device = copy; });
    zorsim::setVirtualKey(VK_MBUTTON, 0x80);
    device->DealMouse();
    calling.take();
    device->DealMouse();
    EXPECT_EQ(calling.take(),
              (std::vector<Event>{{IM_DRAGX, 0, M}, {IM_DRAGY, 0, M}, {IM_MBUTTONDOWN, Here, M}}))
        << "the copy saw the middle button up";
    releaseButtons();
    device->DealMouse();
    calling.take();
    calling.callAt(IM_LBUTTONDOWN, [&] { *device = copy; });
    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    device->DealMouse();
    calling.take();
    device->DealMouse();
    EXPECT_EQ(calling.take(), std::vector<Event>{})
        << "the left press's own step had the last word";
    releaseButtons();
}

// What a sink does to the keyboard manager: ending its mode drops what waits; the messages
// of its own message pump are delivered with the rest; its own Refresh takes one transition.
TEST_F(CallingSinkTest, TheManagersCallsDuringTheTransitions) {
    const struct {
        const char* name;
        std::function<void(CKBManager&, HWND)> call;
        std::vector<Event> now, next;
    } cases[] = {
        {"the mode ended",
         [](CKBManager& k, HWND) { k.EndWindowMessageMode(); },
         {{IM_LBUTTONDOWN, Here, L}, {IM_LBUTTONUP, Here, 0}},
         {}},
        {"more messages",
         [](CKBManager& k, HWND w) {
             k.OnWindowMessage(w, WM_RBUTTONDOWN, 0, AtHere);
             k.OnWindowMessage(w, WM_RBUTTONUP, 0, AtHere);
         },
         {{IM_LBUTTONDOWN, Here, L},
          {IM_LBUTTONUP, Here, 0},
          {IM_LBUTTONDOWN, Here, L},
          {IM_LBUTTONUP, Here, 0},
          {IM_LBUTTONDBLCLK, Here, 0},
          {IM_RBUTTONDOWN, Here, IMF_RBUTTON},
          {IM_RBUTTONUP, Here, 0}},
         {}},
        // The second press, taken by the sink's Refresh, is not delivered; its release then
        // finds the button up.
        {"its own Refresh",
         [](CKBManager& k, HWND) { k.Refresh(); },
         {{IM_LBUTTONDOWN, Here, L}, {IM_LBUTTONUP, Here, 0}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        twoClicks();
        calling.callAt(IM_LBUTTONUP, [&] { c.call(keys, window); });
        device->DealMouse();
        EXPECT_EQ(calling.take(), c.now);
        device->DealMouse();
        EXPECT_EQ(calling.take(), c.next);
        keys.EndWindowMessageMode();
        zorsim::advanceTicks(10000);
    }
}

} // namespace
