#include "SimFixture.h"

namespace {

using zorsim::Op;
using zorsim::Target;

class DeviceLifetimeTest : public SimTest {};

TEST_F(DeviceLifetimeTest, GetDeviceNamesTheNewestConstructedDeviceWhileItLives) {
    auto first = std::make_unique<ZORInputDevice>();
    EXPECT_EQ(ZORInputDevice::GetDevice(), first.get());
    {
        ZORInputDevice second;
        EXPECT_EQ(ZORInputDevice::GetDevice(), &second);
        ZORInputDevice copy(second);
        EXPECT_EQ(ZORInputDevice::GetDevice(), &second) << "copying registers nothing";
    }
    EXPECT_EQ(ZORInputDevice::GetDevice(), nullptr) << "destroyed device is not handed out";
    first.reset();
    EXPECT_EQ(ZORInputDevice::GetDevice(), nullptr);
}

TEST_F(DeviceLifetimeTest, DestroyingAnOlderDeviceLeavesTheCurrentOne) {
    auto older = std::make_unique<ZORInputDevice>();
    ZORInputDevice newer;
    older.reset();
    EXPECT_EQ(ZORInputDevice::GetDevice(), &newer);
}

TEST_F(DeviceLifetimeTest, ConstructionReadsTheDoubleClickTime) {
    zorsim::clearCalls();
    ZORInputDevice dev;
    EXPECT_EQ(zorsim::calls(Op::GetDoubleClickTime).size(), 1u);
    EXPECT_EQ(dev.IsInit(), 0);
    EXPECT_EQ(dev.GetWnd(), nullptr);
    EXPECT_EQ(dev.GetInstance(), nullptr);
    EXPECT_EQ(dev.GetCursorPos()->x, 0);
    EXPECT_EQ(dev.GetCursorPos()->y, 0);
    for (int key = 0; key < 256; ++key)
        ASSERT_EQ(dev.GetKeyStatePtr()[key], 0);
}

// The destructor releases what Init created even when no window was stored.
TEST_F(DeviceLifetimeTest, DestructorReleasesDevicesInitialisedWithoutAWindow) {
    {
        ZORInputDevice dev;
        ZORInputInit init = record(false, false);
        init.hWnd = nullptr;
        ASSERT_EQ(dev.Init(&init), 0);
        EXPECT_EQ(dev.IsInit(), 0);
        EXPECT_EQ(zorsim::liveInterfaces(), 1);
    }
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
    {
        ZORInputDevice dev;
        ZORInputInit init = record(true, true);
        init.hWnd = nullptr;
        ASSERT_EQ(dev.Init(&init), -1) << "the keyboard's cooperative level needs a window";
        EXPECT_EQ(zorsim::liveInterfaces(), 2);
    }
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
}

// Each copy takes its own reference, so the original keeps working after the copy is gone
// and nothing is released twice.
TEST_F(DeviceLifetimeTest, CopiesHoldTheirOwnReferences) {
    ZORInputDevice& dev = openDevice();
    zorsim::setScanKey(0x1E, true);
    {
        ZORInputDevice copy(dev);
        EXPECT_EQ(zorsim::calls(Op::AddRef).size(), 3u);
        EXPECT_EQ(copy.GetWnd(), window);
        EXPECT_EQ(copy.GainKeyBoardState(), 0);
        EXPECT_EQ(copy.IsDown(0x1E), 0x80);
    }
    EXPECT_EQ(zorsim::liveInterfaces(), 3);
    EXPECT_EQ(dev.GainKeyBoardState(), 0) << "recovers the keyboard the copy unacquired";
    EXPECT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0x1E), 0x80);
}

TEST_F(DeviceLifetimeTest, AssignmentTradesReferencesAndSurvivesSelfAssignment) {
    ZORInputDevice& dev = openDevice();
    ZORInputDevice other;
    ZORInputInit init = record(true, false);
    ASSERT_EQ(other.Init(&init), 0);
    EXPECT_EQ(zorsim::liveInterfaces(), 5);
    ZORInputDevice& result = (other = dev);
    EXPECT_EQ(&result, &other);
    EXPECT_EQ(zorsim::liveInterfaces(), 3) << "other's own root and keyboard are given up";
    const ZORInputDevice& same = other;
    other = same;
    EXPECT_EQ(zorsim::liveInterfaces(), 3);
    other.Release();
    EXPECT_EQ(zorsim::liveInterfaces(), 3) << "dev still holds its own references";
    EXPECT_EQ(dev.MouseAcquire(), S_FALSE);
}

TEST_F(DeviceLifetimeTest, AxisModeFlagOutlivesReleaseAndInit) {
    ZORInputDevice& dev = openDevice();
    ASSERT_TRUE(dev.SetMouseMode(true));
    dev.Release();
    ZORInputInit init = record(true, true);
    ASSERT_EQ(dev.Init(&init), 0);
    EXPECT_EQ(dev.IsMouseAbs(), 1);
    zorsim::moveMouse(5, 0);
    zorsim::moveMouse(5, 0);
    EXPECT_EQ(dev.GainMouseState(), S_OK);
    EXPECT_EQ(dev.GetMousePos(nullptr)->x, 10) << "the new mouse has relative axes";
    EXPECT_EQ(dev.GainMouseState(), S_OK);
    EXPECT_EQ(dev.GetMousePos(nullptr)->x, 0);
}

} // namespace
