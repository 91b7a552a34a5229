#include "SimFixture.h"

#include <new>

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

// Leaves `dev` with a state of its own in every member a copy must answer from: the
// absolute-axes flag (the mouse itself relative again after a new Init), a threshold, a
// cursor, the left button held into a chord, a key and mouse buttons in the buffers, and
// the 900 ms double-click time Init read. The left clock is started.
void giveEveryMemberAState(ZORInputDevice& dev, ZORInputInit init) {
    ASSERT_TRUE(dev.SetMouseMode(true));
    ASSERT_EQ(dev.Init(&init), 0);
    dev.SetMousePrecision(3);
    zorsim::setCursorPos(40, 50);
    for (BYTE held : {0x80, 0x00, 0x80}) { // a left click, then the left button held
        zorsim::setVirtualKey(VK_LBUTTON, held);
        dev.DealMouse();
    }
    zorsim::setVirtualKey(VK_RBUTTON, 0x80);
    dev.DealMouse();
    ASSERT_EQ(dev.IsFullEndDoubleButtonDown(), 0) << "chord in progress";
    zorsim::setScanKey(0x1E, true);
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    zorsim::setScanKey(0x1E, false);
    zorsim::moveMouse(3, 4);
    zorsim::turnWheel(120);
    zorsim::setMouseButton(1, true);
    ASSERT_EQ(dev.GainMouseState(), DI_OK);
    zorsim::setMouseButton(1, false);
    zorsim::setDoubleClickTime(500);
}

// What a copy must report from the state it copied; its first polls end the chord and then
// send the left release, a double click within the copied 900 ms.
void expectCopiedState(ZORInputDevice& copy, RecordingSink& sink) {
    EXPECT_EQ(copy.IsMouseAbs(), 1);
    EXPECT_EQ(copy.IsDown(0x1E), 0x80);
    ZORMousePos pos{0, 0, 0};
    copy.GetMousePos(&pos);
    EXPECT_EQ(pos.x, 3);
    EXPECT_EQ(pos.y, 4);
    EXPECT_EQ(pos.z, 120);
    EXPECT_EQ(copy.IsMSDown(1), 0x80);
    EXPECT_EQ(copy.GetMousePrecision(), 3);
    EXPECT_EQ(copy.GetCursorPos()->x, 40);
    EXPECT_EQ(copy.GetCursorPos()->y, 50);
    EXPECT_EQ(copy.IsFullEndDoubleButtonDown(), 0);
    sink.take();
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    zorsim::setVirtualKey(VK_RBUTTON, 0);
    zorsim::advanceTicks(700);
    EXPECT_EQ(copy.DealMouse(), 0) << "the copied sink is set";
    EXPECT_EQ(copy.IsFullEndDoubleButtonDown(), 1);
    EXPECT_EQ(copy.DealMouse(), 0);
    const int at = (50 << 16) | 40;
    const std::vector<Event> expected = {{IM_LBUTTONUP, at, 0}, {IM_LBUTTONDBLCLK, at, 0}};
    EXPECT_EQ(sink.take(), expected) << "the chord ends quietly, then the copied left button";
}

TEST_F(DeviceLifetimeTest, CopiesAnswerFromTheStateTheyCopied) {
    zorsim::setDoubleClickTime(900);
    ZORInputDevice& dev = openDevice();
    giveEveryMemberAState(dev, record(true, true));
    // Built over zeros, so that a member the copy left out reads as 0, not as what the
    // stack held.
    alignas(ZORInputDevice) unsigned char storage[sizeof(ZORInputDevice)] = {};
    ZORInputDevice* copy = new (storage) ZORInputDevice(dev);
    expectCopiedState(*copy, sink);
    copy->~ZORInputDevice();
}

TEST_F(DeviceLifetimeTest, AssignedDevicesAnswerFromTheStateTheyWereGiven) {
    zorsim::setDoubleClickTime(900);
    ZORInputDevice& dev = openDevice();
    giveEveryMemberAState(dev, record(true, true));
    RecordingSink otherSink;
    ZORInputDevice other;
    ZORInputInit init = record(false, true);
    init.pSink = &otherSink;
    init.nMousePrecision = 9;
    ASSERT_EQ(other.Init(&init), 0);
    zorsim::setVirtualKey(VK_LBUTTON, 0); // other polls at a cursor of its own, no button held
    zorsim::setVirtualKey(VK_RBUTTON, 0);
    zorsim::setCursorPos(70, 70);
    other.DealMouse();
    EXPECT_EQ(otherSink.take().size(), 1u) << "a move to (70, 70)";
    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    zorsim::setVirtualKey(VK_RBUTTON, 0x80);
    zorsim::setCursorPos(40, 50);
    other = dev;
    expectCopiedState(other, sink);
    EXPECT_TRUE(otherSink.events.empty()) << "the assigned device reports to the copied sink";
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
