// What a C handle allocates: its memory once, at creation, the event queue included; then
// nothing, whatever a poll delivers. Allocations are counted by replacing the global
// allocation functions of this program (CountedAllocations.h).
#include "CFixture.h"
#include "CountedAllocations.h"

namespace {

class CApiBudgetTest : public CApiTest {};

// The simulation allocates its DirectInput objects: the classes' Init counts them.
TEST_F(CApiBudgetTest, TheHandleIsOneAllocationAndAPollNone) {
    long simulated = 0;
    for (int round = 0; round < 2; ++round) { // the first also grows the simulation's call log
        ZORInputInit init = record(true, true);
        ZORInputDevice classes;
        simulated = allocationsMade();
        ASSERT_EQ(classes.Init(&init), 0);
        simulated = allocationsMade() - simulated;
    }
    ZORDllInputInfo info = inputInfo(window);
    info.flags = ZORDLL_INPUT_EXTRA_BUTTONS;
    const long beforeCreate = allocationsMade();
    ASSERT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
    EXPECT_EQ(allocationsMade() - beforeCreate, simulated + 1)
        << "the handle, and the simulation's objects";

    ZORDllEvent events[8];
    const long before = allocationsMade();
    // A backlog past the bound, with every kind of transition, delivered and then polled on,
    // taken in small arrays; the keyboard read; a recording left closed.
    for (int click = 0; click < CKB_TRANSITION_CAPACITY / 4 + 10; ++click)
        for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONUP,
                         WM_MBUTTONUP})
            zordll_input_window_message(input, window, msg, 0, click % 5);
    zordll_input_window_message(input, window, WM_MOUSEHWHEEL, WPARAM{120} << 16, 0);
    size_t taken = 0;
    for (int poll = 0; poll < 40; ++poll) {
        zorsim::setCursorPos(poll * 3, poll * 2);
        zordll_input_read_keyboard(input);
        uint32_t written = 0;
        int32_t result = zordll_input_poll(input, events, ZORDLL_EVENT_SIZE, 8, &written);
        taken += written;
        while (result == ZORDLL_MORE_EVENTS) {
            result = zordll_input_events(input, events, ZORDLL_EVENT_SIZE, 8, &written);
            taken += written;
        }
        EXPECT_EQ(result, ZORDLL_OK);
    }
    EXPECT_EQ(allocationsMade() - before, 0);
    EXPECT_GE(taken, size_t{CKB_TRANSITION_CAPACITY}) << "the transitions were delivered";
}

} // namespace
