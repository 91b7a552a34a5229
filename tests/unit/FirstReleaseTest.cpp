// Runs in a process of its own: the release clocks start at the first release after load.
#include "SimFixture.h"

namespace {

using zorsim::Op;

class FirstReleaseTest : public SimTest {};

TEST_F(FirstReleaseTest, FirstReleaseOfEachButtonStartsItsClock) {
    ZORInputDevice& dev = openDevice();
    zorsim::setTickCount(100); // a release timed from 0 would be a double click
    zorsim::setCursorPos(10, 10);
    zorsim::setVirtualKey(VK_RBUTTON, 0x80);
    dev.DealMouse();
    zorsim::advanceTicks(100);
    zorsim::setVirtualKey(VK_RBUTTON, 0);
    zorsim::advanceTicksOnRead(1, 2); // the clock moves on while the release is timed
    zorsim::clearCalls();
    dev.DealMouse();
    EXPECT_EQ(zorsim::calls(Op::GetTickCount).size(), 1u) << "the clock starts at this release";
    const std::vector<Event> first = {{IM_RBUTTONDOWN, 0x000A000A, IMF_RBUTTON},
                                      {IM_MOUSEMOVE, 0x000A000A, IMF_RBUTTON},
                                      {IM_RBUTTONUP, 0x000A000A, 0}};
    EXPECT_EQ(sink.take(), first) << "a single click, although no earlier release happened";

    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    dev.DealMouse();
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    zorsim::advanceTicks(100);
    zorsim::advanceTicksOnRead(1, 2);
    dev.DealMouse();
    const std::vector<Event> left = {{IM_LBUTTONDOWN, 0x000A000A, IMF_LBUTTON},
                                     {IM_LBUTTONUP, 0x000A000A, 0}};
    EXPECT_EQ(sink.take(), left) << "the left clock starts on its own first release";

    zorsim::setVirtualKey(VK_RBUTTON, 0x80);
    dev.DealMouse();
    zorsim::setVirtualKey(VK_RBUTTON, 0);
    zorsim::clearCalls();
    dev.DealMouse();
    EXPECT_EQ(zorsim::calls(Op::GetTickCount).size(), 1u);
    EXPECT_EQ(sink.take().back(), (Event{IM_RBUTTONDBLCLK, 0x000A000A, 0}));
}

} // namespace
