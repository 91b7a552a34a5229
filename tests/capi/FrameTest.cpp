// A frame made from the window's messages through the C interface: the flag and the setter,
// and a poll that takes the cursor and the wheel from the messages.
#include "CFixture.h"

namespace {

using zorsim::Op;

// Packs x in the low word and y in the high word, as a mouse message's lParam does: client(20, 30)
// is 0x001E0014. The masks keep a negative x from spilling into y's half.
constexpr intptr_t client(int x, int y) {
    return static_cast<intptr_t>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                                 (static_cast<unsigned>(x) & 0xFFFF));
}

class CApiFrameTest : public CApiTest {
protected:
    // Hands the message straight to the handle, without the window procedure, 10 ticks after the
    // last so that no two share a time.
    void send(uint32_t msg, intptr_t lParam, uintptr_t wParam = 0) {
        zorsim::advanceTicks(10);
        EXPECT_EQ(zordll_input_window_message(input, window, msg, wParam, lParam), ZORDLL_OK);
    }
    int32_t framed() {
        // Neither answer, so a query that writes nothing fails the caller's comparison.
        int32_t on = -1;
        EXPECT_EQ(zordll_input_frame_from_messages(input, &on), ZORDLL_OK);
        return on;
    }
};

TEST_F(CApiFrameTest, ThePollTakesTheCursorAndTheWheelFromTheMessages) {
    openInput();
    EXPECT_EQ(framed(), 0);
    EXPECT_EQ(zordll_input_set_frame_from_messages(input, 1), ZORDLL_OK);
    EXPECT_EQ(framed(), 1);
    zorsim::setClientOrigin(window, 100, 50);
    zorsim::setCursorPos(120, 80);
    send(WM_MOUSEMOVE, client(20, 30));
    pollAll(input); // the poll that finds the setting on
    zorsim::setCursorPos(140, 90);
    send(WM_MOUSEMOVE, client(40, 40));
    // The device turns by 360 but the message says 120, so the wheel event shows which one was
    // read.
    zorsim::turnWheel(360);
    send(WM_MOUSEWHEEL, 0, uintptr_t{120} << 16); // at the cursor (GetMessagePos)
    zorsim::setCursorPos(900, 700);               // what GetCursorPos would answer
    zorsim::clearCalls();
    const std::vector<ZORDllEvent> events = pollAll(input);
    // Client (40, 40) plus the origin (100, 50) is (140, 90), not the later cursor at (900, 700).
    EXPECT_EQ(plain(events),
              (std::vector<Event>{{IM_MOUSEMOVE, (90 << 16) | 140, 0}, {IM_WHEEL, 120, 0}}));
    EXPECT_TRUE(zorsim::calls(Op::GetCursorPos).empty());
    EXPECT_TRUE(zorsim::calls(Op::GetDeviceState, zorsim::Target::Mouse).empty());
    EXPECT_EQ(zordll_input_set_frame_from_messages(input, 0), ZORDLL_OK);
    EXPECT_EQ(framed(), 0);
}

TEST_F(CApiFrameTest, TheFlagAsksAtTheSetUpAndNeedsAPlace) {
    ZORDllInputInfo info = inputInfo(window);
    info.flags = ZORDLL_INPUT_FRAME_FROM_MESSAGES;
    ASSERT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
    EXPECT_EQ(framed(), 1);
    // With the fixture's handle these seven fill all eight places, so the next create is refused.
    std::vector<CKBManager> others(7);
    for (CKBManager& other : others)
        ASSERT_TRUE(other.SetFrameFromMessages(true));
    ZORDllInput* refused = nullptr;
    EXPECT_EQ(zordll_input_create(&info, &refused), ZORDLL_ERROR_NO_PLACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(zordll_input_end_message_mode(input), ZORDLL_OK);
    EXPECT_EQ(framed(), 0) << "ending the mode forgets it";
    ASSERT_EQ(zordll_input_create(&info, &refused), ZORDLL_OK) << "its place given back";
    // This handle was really created, so it must go before the teardown's audit.
    zordll_input_destroy(refused);
    for (CKBManager& other : others)
        other.EndWindowMessageMode();
    info.flags = 0x20;
    EXPECT_EQ(zordll_input_create(&info, &refused), ZORDLL_ERROR_ARGUMENT) << "an unknown flag";
}

} // namespace
