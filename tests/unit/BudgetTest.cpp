// What one DealMouse call costs: platform calls from the simulation's log, and heap
// allocations counted by replacing the global allocation functions of this program.
#include "SimFixture.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using zorsim::Op;

class BudgetTest : public SimTest {};

TEST_F(BudgetTest, DealMouseReadsOnceAndAllocatesNothing) {
    ZORInputDevice& dev = openDevice();
    dev.stopmouseAcquire();
    const struct {
        POINT cursor;
        BYTE left, right, middle;
        LONG wheel;
    } polls[] = {
        {{10, 10}, 0x80, 0, 0, 0},    {{20, 30}, 0, 0, 0, 120}, {{25, 35}, 0x80, 0x80, 0, 0},
        {{40, 10}, 0, 0, 0x80, -120}, {{40, 10}, 0, 0, 0, 0},   {{90, 90}, 0, 0x80, 0, 0},
        {{91, 91}, 0, 0, 0, 0},
    };
    for (const auto& poll : polls) {
        zorsim::setCursorPos(poll.cursor.x, poll.cursor.y);
        zorsim::setVirtualKey(VK_LBUTTON, poll.left);
        zorsim::setVirtualKey(VK_RBUTTON, poll.right);
        zorsim::setVirtualKey(VK_MBUTTON, poll.middle);
        zorsim::turnWheel(poll.wheel);
        zorsim::clearCalls();
        const long before = g_allocations.load();
        dev.DealMouse();
        EXPECT_EQ(g_allocations.load() - before, 0) << "DealMouse allocated";
        EXPECT_EQ(zorsim::calls(Op::GetDeviceState).size(), 1u);
        EXPECT_EQ(zorsim::calls(Op::GetCursorPos).size(), 1u);
        EXPECT_EQ(zorsim::calls(Op::GetKeyboardState).size(), 1u) << "one Refresh";
    }
    EXPECT_GT(sink.events.size(), 10u) << "the polls above produced events";
}

TEST_F(BudgetTest, KeyboardPollReadsOnceAndAllocatesNothing) {
    ZORInputDevice& dev = openDevice();
    zorsim::failNext(Op::GetDeviceState, DIERR_INPUTLOST, 1, zorsim::Target::Keyboard);
    for (int poll = 0; poll < 2; ++poll) {
        zorsim::clearCalls();
        const long before = g_allocations.load();
        dev.GainKeyBoardState();
        EXPECT_EQ(g_allocations.load() - before, 0);
        EXPECT_EQ(zorsim::calls(Op::GetDeviceState).size(), 1u);
        EXPECT_LE(zorsim::calls(Op::Acquire).size(), 2u);
    }
}

} // namespace
