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

    // Two clicks for a manager in the message-fed mode, between two polls.
    void twoClicks() {
        for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            zorsim::advanceTicks(10);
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
