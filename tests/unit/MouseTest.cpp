/*
 * Exercises the mouse half of ZORInputDevice against a simulated device. Each test opens a device
 * through the fixture, and most then inject movement, buttons or failures through zorsim and check
 * both what the device reports and which calls the simulator logged. A default openDevice() hands
 * back a mouse that is already acquired, with a call log that holds nothing from the opening. The
 * exact log comparisons and the first acquire result depend on that.
 */
#include "SimFixture.h"

namespace {

using zorsim::Call;
using zorsim::Op;
using zorsim::Target;

class MouseTest : public SimTest {};

TEST_F(MouseTest, WithoutAMouseEveryOperationSaysSo) {
    ZORInputDevice& dev = openDevice(true, false);
    zorsim::setScanKey(0x1E, true);
    EXPECT_EQ(dev.GainMouseState(), E_FAIL);
    EXPECT_EQ(dev.MouseAcquire(), E_FAIL);
    EXPECT_EQ(dev.MouseUnAcquire(), S_FALSE);
    EXPECT_FALSE(dev.SetMouseLevel(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND));
    EXPECT_FALSE(dev.SetMouseMode(true));
    // The request is dropped before the mode is stored, unlike a property change the mouse
    // refuses, which leaves the flag at 1.
    EXPECT_EQ(dev.IsMouseAbs(), 0) << "unchanged without a mouse";
    // The missing mouse decides the combined result, yet the key set above must still arrive.
    EXPECT_EQ(dev.GainInputState(), E_FAIL);
    EXPECT_EQ(dev.IsDown(0x1E), 0x80) << "the keyboard was still polled";
}

TEST_F(MouseTest, PollReadsAxesAndButtons) {
    ZORInputDevice& dev = openDevice();
    zorsim::moveMouse(-7, 9);
    zorsim::turnWheel(-240);
    zorsim::setMouseButton(0, true);
    zorsim::setMouseButton(7, true);
    EXPECT_EQ(dev.GainMouseState(), DI_OK);
    ZORMousePos out{0, 0, 0};
    const ZORMousePos* pos = dev.GetMousePos(&out);
    EXPECT_EQ(pos->x, -7);
    EXPECT_EQ(pos->y, 9);
    EXPECT_EQ(pos->z, -240);
    EXPECT_EQ(out.x, -7);
    EXPECT_EQ(out.z, -240);
    EXPECT_EQ(dev.IsMSDown(0), 0x80);
    EXPECT_EQ(dev.IsMSDown(1), 0);
    EXPECT_EQ(dev.IsMSDown(7), 0x80);
    // Buttons run from 0 to 7, so 8 is the first index past the end. The extreme values catch a
    // range check that overflows or tests only one side.
    for (int outside : {-1, 8, 20, INT32_MIN, INT32_MAX})
        EXPECT_EQ(dev.IsMSDown(outside), 0) << outside;
    // 20 is the size of the state read: three 4-byte axes plus eight button bytes.
    const std::vector<Call> expected = {{Op::GetDeviceState, Target::Mouse, 20, 0, S_OK}};
    EXPECT_EQ(zorsim::calls(), expected);
}

TEST_F(MouseTest, FailedReadZeroesTheBufferAndIsPassedThrough) {
    ZORInputDevice& dev = openDevice();
    zorsim::moveMouse(1, 1);
    zorsim::setMouseButton(2, true);
    zorsim::failNext(Op::GetDeviceState, DIERR_INPUTLOST, 1, Target::Mouse);
    EXPECT_EQ(dev.GainMouseState(), DIERR_INPUTLOST);
    EXPECT_EQ(dev.GetMousePos(nullptr)->x, 0);
    EXPECT_EQ(dev.IsMSDown(2), 0);
    EXPECT_TRUE(zorsim::calls(Op::Acquire).empty()) << "no re-acquisition here";
    // The injected failure was used up by the first read, so this error comes from the mouse being
    // released.
    dev.MouseUnAcquire();
    EXPECT_EQ(dev.GainMouseState(), DIERR_NOTACQUIRED);
}

// A read that fails after one that filled the buffer leaves nothing of the earlier one.
TEST_F(MouseTest, FailedReadAfterAGoodOneGivesZeroAxesAndButtonsUp) {
    ZORInputDevice& dev = openDevice();
    for (int button = 0; button < 8; ++button)
        zorsim::setMouseButton(button, true);
    // Two different codes show that the clearing does not depend on which error occurs. The
    // buttons stay held across both passes, while movement is injected again because a good read
    // consumes it: the second pass sees 120, not 240.
    for (HRESULT failure : {E_FAIL, DIERR_INPUTLOST}) {
        zorsim::moveMouse(5, -6);
        zorsim::turnWheel(120);
        // These must hold first, since zeros after the failure prove nothing if the buffer was
        // never filled.
        ASSERT_EQ(dev.GainMouseState(), DI_OK);
        ASSERT_EQ(dev.GetMousePos(nullptr)->z, 120);
        ASSERT_EQ(dev.IsMSDown(3), 0x80);
        zorsim::failNext(Op::GetDeviceState, failure, 1, Target::Mouse);
        EXPECT_EQ(dev.GainMouseState(), failure);
        const ZORMousePos* pos = dev.GetMousePos(nullptr);
        EXPECT_EQ(pos->x, 0);
        EXPECT_EQ(pos->y, 0);
        EXPECT_EQ(pos->z, 0);
        for (int button = 0; button < 8; ++button)
            EXPECT_EQ(dev.IsMSDown(button), 0) << "button " << button;
    }
}

TEST_F(MouseTest, GetMousePosSharesOneRecordAcrossDevices) {
    ZORInputDevice& dev = openDevice();
    ZORInputDevice other;
    zorsim::moveMouse(5, 6);
    dev.GainMouseState();
    const ZORMousePos* first = dev.GetMousePos(nullptr);
    // This call overwrites the shared record with the zeros of a device that never polled, so
    // first->x drops from 5 to 0. A caller that needs the values for longer must pass its own
    // record or copy them.
    const ZORMousePos* second = other.GetMousePos(nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->x, 0) << "holds the last call's values";
    EXPECT_EQ(dev.GetMousePos(nullptr)->x, 5);
    EXPECT_TRUE(zorsim::calls(Op::GetDeviceState).size() == 1u) << "GetMousePos reads nothing";
}

TEST_F(MouseTest, AcquisitionAndLevelResultsArePassedThrough) {
    ZORInputDevice& dev = openDevice();
    EXPECT_EQ(dev.MouseAcquire(), S_FALSE);
    // DirectInput refuses a new cooperative level while the device is acquired, so the same call
    // succeeds only after the release below.
    EXPECT_FALSE(dev.SetMouseLevel(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND)) << "acquired";
    EXPECT_EQ(dev.MouseUnAcquire(), DI_OK);
    EXPECT_EQ(dev.MouseUnAcquire(), S_FALSE);
    EXPECT_TRUE(dev.SetMouseLevel(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND));
    EXPECT_EQ(dev.MouseAcquire(), DI_OK);
    // 0xA is DISCL_BACKGROUND (8) combined with DISCL_NONEXCLUSIVE (2). Taking the last entry
    // selects the attempt made after the release.
    EXPECT_EQ(zorsim::calls(Op::SetCooperativeLevel).back(),
              (Call{Op::SetCooperativeLevel, Target::Mouse, handle(window), 0xA, S_OK}));
}

TEST_F(MouseTest, SetMouseModeSwitchesAxesAroundAnUnacquire) {
    ZORInputDevice& dev = openDevice();
    ASSERT_TRUE(dev.SetMouseMode(true));
    EXPECT_EQ(dev.IsMouseAbs(), 1);
    // The order matters: DirectInput rejects an axis mode change on an acquired device, and reads
    // need it acquired again afterwards.
    const std::vector<Call> expected = {
        {Op::Unacquire, Target::Mouse, 0, 0, S_OK},
        {Op::SetProperty, Target::Mouse, 1, DIPROPAXISMODE_ABS, S_OK},
        {Op::Acquire, Target::Mouse, 0, 0, S_OK},
    };
    EXPECT_EQ(zorsim::calls(), expected);
    zorsim::moveMouse(4, 4);
    dev.GainMouseState();
    // Absolute axes add up, 4 + 1 = 5, where relative ones would give 1. After the switch back, a
    // move of 2 reads as 2, not 7.
    zorsim::moveMouse(1, 0);
    dev.GainMouseState();
    EXPECT_EQ(dev.GetMousePos(nullptr)->x, 5) << "absolute";
    ASSERT_TRUE(dev.SetMouseMode(false));
    EXPECT_EQ(dev.IsMouseAbs(), 0);
    zorsim::moveMouse(2, 0);
    dev.GainMouseState();
    EXPECT_EQ(dev.GetMousePos(nullptr)->x, 2) << "relative";
}

TEST_F(MouseTest, FailedSetMouseModeKeepsTheAskedModeAndLeavesTheMouseUnacquired) {
    ZORInputDevice& dev = openDevice();
    zorsim::failNext(Op::SetProperty, DIERR_INVALIDPARAM);
    EXPECT_FALSE(dev.SetMouseMode(true));
    // The flag records the mode asked for, not the one the device accepted, so it cannot be used
    // to tell whether the switch worked.
    EXPECT_EQ(dev.IsMouseAbs(), 1);
    EXPECT_TRUE(zorsim::calls(Op::Acquire).empty());
    EXPECT_EQ(dev.GainMouseState(), DIERR_NOTACQUIRED);
    // The failed switch stops before its own acquire step, so the caller has to acquire the mouse
    // before reading again.
    EXPECT_EQ(dev.MouseAcquire(), DI_OK);
}

TEST_F(MouseTest, PrecisionAndStopFlagAreSettings) {
    ZORInputDevice& dev = openDevice();
    dev.SetMousePrecision(-4);
    EXPECT_EQ(dev.GetMousePrecision(), -4);
    dev.stopmouseAcquire();
    dev.resumemouseAcquire();
    dev.stopmouseAcquire();
    // Checked before Init runs, so only the setters and the stop and resume calls are covered.
    EXPECT_TRUE(zorsim::calls().empty()) << "neither touches the device";
    ZORInputInit init = record(true, true);
    // Init replaces the earlier -4 with the value from the record.
    init.nMousePrecision = 3;
    ASSERT_EQ(dev.Init(&init), 0);
    EXPECT_EQ(dev.GetMousePrecision(), 3);
}

} // namespace
