// zorsim::reset() puts back what the module and TalUtil keep for the whole process, as a
// fresh process has it, so that a host's test cases do not depend on their order.
#include "SimFixture.h"

namespace {

class ResetTest : public SimTest {
protected:
    // Releases the device, resets the simulation and opens a new window and device.
    ZORInputDevice& afterReset() {
        device.reset();
        zorsim::reset();
        window = zorsim::createWindow();
        return openDevice();
    }

    void click(ZORInputDevice& dev, BYTE vk, DWORD releasedAt) {
        zorsim::setVirtualKey(vk, 0x80);
        dev.DealMouse();
        zorsim::setTickCount(releasedAt);
        zorsim::setVirtualKey(vk, 0);
        dev.DealMouse();
    }
};

TEST_F(ResetTest, TheNextReleaseOfEachButtonIsASingleClick) {
    const struct {
        BYTE vk;
        unsigned int doubleClick;
    } buttons[] = {{VK_LBUTTON, IM_LBUTTONDBLCLK}, {VK_RBUTTON, IM_RBUTTONDBLCLK}};
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.doubleClick);
        click(openDevice(), button.vk, 1000);
        ZORInputDevice& dev = afterReset();
        sink.take();
        click(dev, button.vk, 1100); // 100 ms after the release before the reset
        for (const Event& event : sink.take())
            EXPECT_NE(event.code, button.doubleClick);
        click(dev, button.vk, 1200);
        EXPECT_EQ(sink.take().back().code, button.doubleClick) << "the clock runs again";
    }
}

TEST_F(ResetTest, TheMouseRecordIsZero) {
    ZORInputDevice& dev = openDevice();
    zorsim::moveMouse(5, 7);
    zorsim::turnWheel(120);
    ASSERT_EQ(dev.GainMouseState(), DI_OK);
    ZORMousePos pos = {};
    dev.GetMousePos(&pos);
    ASSERT_EQ(pos.x, 5);
    const ZORMousePos* fresh = afterReset().GetMousePos(&pos);
    EXPECT_EQ(fresh->x, 0);
    EXPECT_EQ(fresh->y, 0);
    EXPECT_EQ(fresh->z, 0);
}

TEST_F(ResetTest, NoManagerIsInTheMessageFedModeAndNoPlatformCallIsMade) {
    zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
        keys.OnWindowMessage(w, msg, wParam, lParam);
    });
    openDevice();
    zorsim::sendMessage(window, WM_LBUTTONDOWN, 0, 0, 1000, POINT{0, 0});
    ASSERT_TRUE(keys.IsWindowMessageMode());
    ASSERT_EQ(zorsim::capture(), window);

    device.reset();
    zorsim::reset();
    EXPECT_FALSE(keys.IsWindowMessageMode());
    EXPECT_EQ(keys.WaitingTransitions(), 0);
    EXPECT_TRUE(zorsim::calls().empty());

    // A new window's first message starts the mode for it, with nothing left of the old one.
    window = zorsim::createWindow();
    keys.OnWindowMessage(window, WM_RBUTTONDOWN, 0, 0);
    EXPECT_TRUE(keys.IsWindowMessageMode());
    ASSERT_EQ(keys.WaitingTransitions(), 1);
    CKBTransition transition;
    ASSERT_TRUE(keys.PeekTransition(&transition));
    EXPECT_EQ(transition.buttons, CKB_RBUTTON);
    keys.EndWindowMessageMode();
}

} // namespace
