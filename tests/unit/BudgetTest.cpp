// What one DealMouse call costs: platform calls from the simulation's log, and heap
// allocations counted by replacing the global allocation functions of this program
// (CountedAllocations.h).
#include "CountedAllocations.h"
#include "SimFixture.h"

namespace {

using zorsim::Op;

class BudgetTest : public SimTest {};

TEST_F(BudgetTest, DealMouseReadsOnceAndAllocatesNothing) {
    ZORInputDevice& dev = openDevice();
    // The mouse is given up after each read, so wheel turns between polls are lost: each
    // poll acquires it afresh and reads no turn.
    dev.stopmouseAcquire();
    const int L = IMF_LBUTTON, R = IMF_RBUTTON, M = IMF_MBUTTON;
    auto at = [](int x, int y) { return (y << 16) | x; };
    const struct {
        POINT cursor;
        BYTE left, right, middle;
        LONG wheel;
        std::vector<Event> expected;
    } polls[] = {
        {{10, 10}, 0x80, 0, 0, 0, {{IM_LBUTTONDOWN, at(10, 10), L}, {IM_MOUSEMOVE, at(10, 10), L}}},
        {{20, 30}, 0, 0, 0, 120, {{IM_LBUTTONUP, at(20, 30), 0}, {IM_MOUSEMOVE, at(20, 30), 0}}},
        {{25, 35}, 0x80, 0x80, 0, 0, {{IM_DRAGX, 5, L | R}, {IM_DRAGY, 5, L | R}}},
        {{40, 10},
         0,
         0,
         0x80,
         -120,
         {{IM_DRAGX, 15, M}, {IM_DRAGY, -25, M}, {IM_MBUTTONDOWN, at(40, 10), M}}},
        {{40, 10}, 0, 0, 0, 0, {{IM_MBUTTONUP, at(40, 10), 0}}},
        {{90, 90}, 0, 0x80, 0, 0, {{IM_RBUTTONDOWN, at(90, 90), R}, {IM_MOUSEMOVE, at(90, 90), R}}},
        {{91, 91}, 0, 0, 0, 0, {{IM_RBUTTONUP, at(91, 91), 0}, {IM_MOUSEMOVE, at(91, 91), 0}}},
    };
    int row = 0;
    for (const auto& poll : polls) {
        SCOPED_TRACE(testing::Message() << "poll " << ++row);
        zorsim::setCursorPos(poll.cursor.x, poll.cursor.y);
        zorsim::setVirtualKey(VK_LBUTTON, poll.left);
        zorsim::setVirtualKey(VK_RBUTTON, poll.right);
        zorsim::setVirtualKey(VK_MBUTTON, poll.middle);
        zorsim::turnWheel(poll.wheel);
        zorsim::clearCalls();
        const long before = allocationsMade();
        dev.DealMouse();
        EXPECT_EQ(allocationsMade() - before, 0) << "DealMouse allocated";
        EXPECT_EQ(zorsim::calls(Op::GetDeviceState).size(), 1u);
        EXPECT_EQ(zorsim::calls(Op::GetCursorPos).size(), 1u);
        EXPECT_EQ(zorsim::calls(Op::GetKeyboardState).size(), 1u) << "one Refresh";
        EXPECT_EQ(sink.take(), poll.expected) << "the events of the poll";
    }
}

// The keyboard manager fed with the window's messages keeps its backlog in a fixed table: a
// backlog past the bound, the capture, the presenting and the mode's end allocate nothing.
// A backlog past the bound, with every kind of transition, delivered and then polled on.
TEST_F(BudgetTest, MessageFedManagerAllocatesNothing) {
    ZORInputDevice& dev = openDevice();
    keys.SetExtraButtons(true);
    const long before = allocationsMade();
    for (int click = 0; click < CKB_TRANSITION_CAPACITY / 4 + 10; ++click)
        for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP})
            keys.OnWindowMessage(window, msg, 0, 0);
    keys.OnWindowMessage(window, WM_MOUSEHWHEEL, WPARAM{120} << 16, 0);
    keys.OnWindowMessage(window, WM_KILLFOCUS, 0, 0);
    dev.DealMouse();
    const std::size_t delivered = sink.events.size();
    sink.events.clear();
    for (int poll = 1; poll < 40; ++poll)
        dev.DealMouse();
    keys.EndWindowMessageMode();
    EXPECT_EQ(allocationsMade() - before, 0);
    EXPECT_EQ(zorsim::calls(Op::GetKeyboardState).size(), 40u) << "one Refresh a poll";
    EXPECT_GE(delivered, std::size_t{CKB_TRANSITION_CAPACITY} - 1) << "the transitions kept";
    EXPECT_TRUE(sink.events.empty()) << "all of them at the first poll";
}

TEST_F(BudgetTest, KeyboardPollReadsOnceAndAllocatesNothing) {
    ZORInputDevice& dev = openDevice();
    zorsim::failNext(Op::GetDeviceState, DIERR_INPUTLOST, 1, zorsim::Target::Keyboard);
    for (int poll = 0; poll < 2; ++poll) {
        zorsim::clearCalls();
        const long before = allocationsMade();
        dev.GainKeyBoardState();
        EXPECT_EQ(allocationsMade() - before, 0);
        EXPECT_EQ(zorsim::calls(Op::GetDeviceState).size(), 1u);
        EXPECT_LE(zorsim::calls(Op::Acquire).size(), 2u);
    }
}

} // namespace
