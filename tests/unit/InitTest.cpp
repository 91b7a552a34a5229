/*
 * Drives ZORInputDevice's Init and Release against a simulated platform and judges them by the
 * calls it recorded, the count of live interfaces and what the getters answer. Init runs in a
 * fixed order: release what an earlier Init opened, check the record, store the window, create the
 * root, set up the keyboard and then the mouse, and take the sink, precision and double-click time
 * last. The failure tests lean on that order, because where Init stops decides which values and
 * interfaces remain. Tests that compare an exact call list need an empty log first, which
 * openDevice() provides.
 */
#include "SimFixture.h"

namespace {

using zorsim::Call;
using zorsim::Op;
using zorsim::Target;

class InitTest : public SimTest {};

TEST_F(InitTest, OpensBothDevicesAtLevel6AndAcquiresEachOnce) {
    ZORInputDevice dev;
    ZORInputInit init = record(true, true);
    init.nMousePrecision = 4;
    // Construction already reads the double-click time, so without this the log would hold an
    // extra entry ahead of DirectInput8Create and the exact comparison would fail.
    zorsim::clearCalls();
    ASSERT_EQ(dev.Init(&init), 0);
    const std::vector<Call> expected = {
        {Op::DirectInput8Create, Target::Root, 0x0800, 0, S_OK},
        {Op::CreateDevice, Target::Keyboard, 0, 0, S_OK},
        {Op::SetDataFormat, Target::Keyboard, 256, 0, S_OK},
        {Op::SetCooperativeLevel, Target::Keyboard, handle(window), 6, S_OK},
        {Op::Acquire, Target::Keyboard, 0, 0, S_OK},
        {Op::CreateDevice, Target::Mouse, 0, 0, S_OK},
        {Op::SetDataFormat, Target::Mouse, 20, 0, S_OK},
        {Op::SetCooperativeLevel, Target::Mouse, handle(window), 6, S_OK},
        {Op::Acquire, Target::Mouse, 0, 0, S_OK},
        {Op::GetDoubleClickTime, Target::System, 0, 0, 500},
    };
    EXPECT_EQ(zorsim::calls(), expected);
    EXPECT_EQ(dev.IsInit(), 1);
    EXPECT_EQ(dev.GetWnd(), window);
    EXPECT_EQ(dev.GetInstance(), zorsim::instance());
    EXPECT_EQ(dev.GetMousePrecision(), 4);
    EXPECT_EQ(zorsim::liveInterfaces(), 3);
}

TEST_F(InitTest, RejectsMissingOrWrongVersionedRecordsAfterReleasing) {
    ZORInputDevice dev;
    ZORInputInit good = record(true, true);
    // Here -1 is a marker for passing a null pointer, not a version; 99 and 101 are versions that
    // Init must refuse.
    for (int version : {-1, 99, 101}) {
        // Opens all three interfaces again on each pass; otherwise the check for zero live
        // interfaces would hold without Init having released anything.
        ASSERT_EQ(dev.Init(&good), 0);
        ZORInputInit bad = record(false, false);
        // The refused record carries a null window, so GetWnd() still answering `window` proves
        // the record was checked before its window was stored.
        bad.hWnd = nullptr;
        void* param = &bad;
        if (version < 0)
            param = nullptr;
        else
            bad.dwVersion = static_cast<DWORD>(version);
        EXPECT_EQ(dev.Init(param), -1) << "version " << version;
        EXPECT_EQ(zorsim::liveInterfaces(), 0) << "earlier Init released";
        EXPECT_EQ(dev.GetWnd(), window) << "window unchanged";
    }
}

TEST_F(InitTest, DefaultRecordFailsForWantOfAnInstance) {
    ZORInputDevice dev;
    ZORInputInit init;
    EXPECT_EQ(dev.Init(&init), -1);
    init.hWnd = window;
    EXPECT_EQ(dev.Init(&init), -1);
    // IsInit reports a stored window, not a successful Init: it answers 1 here although both calls
    // failed, because the window is stored before the missing instance is noticed.
    EXPECT_EQ(dev.IsInit(), 1) << "the window stays stored";
    EXPECT_TRUE(zorsim::calls(Op::DirectInput8Create).empty());
}

TEST_F(InitTest, WithoutDevicesOpensOnlyTheRoot) {
    ZORInputDevice dev;
    ZORInputInit init = record(false, false);
    ASSERT_EQ(dev.Init(&init), 0);
    EXPECT_EQ(zorsim::liveInterfaces(), 1);
    // The two polls report a missing device differently: -1 for the keyboard, E_FAIL for the
    // mouse.
    EXPECT_EQ(dev.GainKeyBoardState(), -1);
    EXPECT_EQ(dev.GainMouseState(), E_FAIL);
}

// One row per failing platform step: Init fails, keeps what it created until released, and
// leaves the earlier sink, manager and precision in place.
struct FailingStep {
    Op op;
    Target target;
    // Interfaces still open after the failure. A failed CreateDevice on the mouse leaves 2, root
    // and keyboard; a failed SetDataFormat on it leaves 3, since the mouse already exists by then.
    int liveAfter;
};

TEST_F(InitTest, FailsAtEachPlatformStep) {
    const FailingStep steps[] = {
        {Op::DirectInput8Create, Target::Root, 0},   {Op::CreateDevice, Target::Keyboard, 1},
        {Op::SetDataFormat, Target::Keyboard, 2},    {Op::SetCooperativeLevel, Target::Keyboard, 2},
        {Op::CreateDevice, Target::Mouse, 2},        {Op::SetDataFormat, Target::Mouse, 3},
        {Op::SetCooperativeLevel, Target::Mouse, 3},
    };
    for (const FailingStep& step : steps) {
        SCOPED_TRACE(std::string(zorsim::toString(step.op)) + " on " +
                     zorsim::toString(step.target));
        // A new device for each row: its destructor gives up what the failed Init kept, so the
        // next row counts from zero.
        ZORInputDevice dev;
        dev.SetMousePrecision(9);
        ZORInputInit init = record(true, true);
        init.nMousePrecision = 1;
        // The target matters because both devices go through the same operations; it lets the
        // keyboard's step pass when the mouse's is the one to fail.
        zorsim::failNext(step.op, E_FAIL, 1, step.target);
        EXPECT_EQ(dev.Init(&init), -1);
        // The record asked for 1, so the remaining 9 shows that settings are taken after the
        // platform steps have succeeded.
        EXPECT_EQ(dev.GetMousePrecision(), 9);
        EXPECT_EQ(dev.DealMouse(), 1) << "no sink was taken";
        EXPECT_EQ(zorsim::liveInterfaces(), step.liveAfter);
    }
}

TEST_F(InitTest, IgnoresAFailedFirstAcquisition) {
    ZORInputDevice dev;
    ZORInputInit init = record(true, true);
    // The count of 2 covers the keyboard's and the mouse's acquisition, as no target is given.
    // Init can tolerate this because a later keyboard poll acquires again when its read fails.
    zorsim::failNext(Op::Acquire, DIERR_OTHERAPPHASPRIO, 2);
    EXPECT_EQ(dev.Init(&init), 0);
}

TEST_F(InitTest, NullWindowFailsAtTheCooperativeLevel) {
    ZORInputDevice dev;
    ZORInputInit init = record(true, false);
    init.hWnd = nullptr;
    EXPECT_EQ(dev.Init(&init), -1);
    EXPECT_EQ(zorsim::calls(Op::SetCooperativeLevel).at(0).result, E_HANDLE);
    EXPECT_EQ(dev.IsInit(), 0);
}

TEST_F(InitTest, ReleaseGivesUpKeyboardMouseRootInOrderAndIsRepeatable) {
    ZORInputDevice& dev = openDevice();
    EXPECT_EQ(dev.Release(), 0);
    // The devices go before the root that created them, and the keyboard is unacquired before its
    // reference is released.
    const std::vector<Call> expected = {
        {Op::Unacquire, Target::Keyboard, 0, 0, S_OK},
        {Op::Release, Target::Keyboard, 0, 0, 0},
        {Op::Release, Target::Mouse, 0, 0, 0},
        {Op::Release, Target::Root, 0, 0, 0},
    };
    EXPECT_EQ(zorsim::calls(), expected);
    zorsim::clearCalls();
    EXPECT_EQ(dev.Release(), 0);
    // A second Release finds no interface left to give up, so it reaches the platform with nothing
    // and still answers 0.
    EXPECT_TRUE(zorsim::calls().empty());
    EXPECT_EQ(dev.IsInit(), 1) << "handles stay";
}

TEST_F(InitTest, ReInitReleasesFirstAndTakesTheNewSettings) {
    ZORInputDevice& dev = openDevice();
    RecordingSink other;
    ZORInputInit init = record(false, true);
    init.pSink = &other;
    init.nMousePrecision = 7;
    // Has to come before Init, which reads the time as its last platform call; a change made
    // afterwards would not show in the result checked below.
    zorsim::setDoubleClickTime(250);
    ASSERT_EQ(dev.Init(&init), 0);
    // The count goes from 3 to 0 as Init releases, then to 2 with no keyboard asked for.
    EXPECT_EQ(zorsim::liveInterfaces(), 2) << "root and mouse only";
    EXPECT_EQ(dev.GetMousePrecision(), 7);
    zorsim::setCursorPos(50, 50);
    dev.DealMouse();
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(other.events.size(), 1u) << "the move goes to the new sink";
    EXPECT_EQ(zorsim::calls(Op::GetDoubleClickTime).back().result, 250);
}

// How a host stops the events before its sink goes away: a new Init without a sink.
TEST_F(InitTest, InitWithoutASinkStopsTheEvents) {
    ZORInputDevice& dev = openDevice();
    ZORInputInit init = record(true, true);
    init.pSink = nullptr;
    ASSERT_EQ(dev.Init(&init), 0);
    zorsim::setCursorPos(50, 50);
    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    // DealMouse answers 1 when there is no sink, so the pending move and left press are reported
    // to nobody.
    EXPECT_EQ(dev.DealMouse(), 1);
    EXPECT_TRUE(sink.events.empty());
}

} // namespace
