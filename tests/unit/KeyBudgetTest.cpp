// What the keyboard's side of the message-fed mode costs in heap allocations: none, for key
// messages and characters past the bound, their delivery with the transitions and the sticky
// keys' reads (CountedAllocations.h counts them in this program).
#include "CountedAllocations.h"
#include "SimFixture.h"

namespace {

using zorsim::keyParam;

class KeyBudgetTest : public SimTest {};

TEST_F(KeyBudgetTest, KeyEventsTextAndStickyKeysAllocateNothing) {
    ZORInputDevice& dev = openDevice();
    ASSERT_TRUE(keys.SetKeyEvents(true) && keys.SetStickyKeys(true) && keys.SetTextInput(true));
    const long before = allocationsMade();
    for (int tap = 0; tap < CKB_KEY_EVENT_CAPACITY / 3 + 10; ++tap) {
        keys.OnWindowMessage(window, WM_KEYDOWN, 'A', keyParam(0x1E, true));
        keys.OnWindowMessage(window, WM_CHAR, 'a', keyParam(0x1E, true));
        keys.OnWindowMessage(window, WM_KEYUP, 'A', keyParam(0x1E, false));
        keys.OnWindowMessage(window, WM_LBUTTONDOWN, 0, 0);
        keys.OnWindowMessage(window, WM_LBUTTONUP, 0, 0);
    }
    keys.OnWindowMessage(window, WM_KEYDOWN, VK_SPACE, keyParam(0x39, true));
    keys.OnWindowMessage(window, WM_KILLFOCUS, 0, 0);
    dev.GainKeyBoardState();
    dev.DealMouse();
    const std::size_t delivered = sink.events.size();
    sink.events.clear();
    for (int poll = 1; poll < 10; ++poll) {
        dev.GainKeyBoardState();
        dev.DealMouse();
    }
    EXPECT_GT(keys.DroppedKeyEvents(), 0u) << "past the bound";
    keys.EndWindowMessageMode();
    EXPECT_EQ(allocationsMade() - before, 0);
    EXPECT_GE(delivered, std::size_t{CKB_KEY_EVENT_CAPACITY}) << "the key events kept";
    EXPECT_TRUE(sink.events.empty()) << "all of them at the first poll";
}

} // namespace
