// The message-fed mode through the C interface: the window's messages, the transitions, the
// extra buttons, and TalUtil's places, which every handle gives back.
#include "CFixture.h"

#include <functional>

namespace {

constexpr unsigned L = IMF_LBUTTON;

// Client coordinates as a button message's lParam carries them.
constexpr intptr_t client(int x, int y) {
    // The masks keep each coordinate in its own half: client(20, 30) is 30 * 65536 + 20 = 1966100,
    // and a negative x can't spill into y.
    return static_cast<intptr_t>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                                 (static_cast<unsigned>(x) & 0xFFFF));
}
// An extra button's message names the button in the high word of wParam; the low word, for the
// keys held, stays 0.
constexpr uintptr_t xButton(unsigned button) {
    return uintptr_t{button} << 16;
}

class CApiMessageTest : public CApiTest {
protected:
    void SetUp() override {
        CApiTest::SetUp();
        // The client area starts at (100, 50), so client (20, 30) is the screen point (120, 80),
        // where the cursor stands, and client (40, 30) is (140, 80), away from it.
        zorsim::setCursorPos(120, 80);
        zorsim::setClientOrigin(window, 100, 50);
    }

    // A message as the window procedure gets it, 10 ms after the one before.
    void send(uint32_t msg, intptr_t lParam, uintptr_t wParam = 0, HWND to = nullptr) {
        // The clock moves before the message, so GetTickCount() right after send() is still that
        // message's time.
        zorsim::advanceTicks(10);
        EXPECT_EQ(zordll_input_window_message(input, to ? to : window, msg, wParam, lParam),
                  ZORDLL_OK);
    }

    // Starts at -1, so that a query that writes nothing can't pass for an answer of 0 or 1.
    int32_t flag(int32_t (*query)(ZORDllInput*, int32_t*)) {
        int32_t value = -1;
        EXPECT_EQ(query(input, &value), ZORDLL_OK);
        return value;
    }

    uint32_t waitingTransitions() {
        uint32_t waiting = 0;
        EXPECT_EQ(zordll_input_waiting_transitions(input, &waiting), ZORDLL_OK);
        return waiting;
    }
};

TEST_F(CApiMessageTest, TheNextPollDeliversEachTransitionWhereItHappened) {
    openInput();
    // This poll's events are dropped, so that later polls show only what the test sends.
    pollAll(input);
    EXPECT_EQ(flag(zordll_input_message_mode), 0);
    // A button message puts the handle in the mode by itself; no other call asks for it.
    send(WM_LBUTTONDOWN, client(20, 30));
    const DWORD pressedAt = GetTickCount();
    send(WM_LBUTTONUP, client(40, 30));
    EXPECT_EQ(flag(zordll_input_message_mode), 1);
    EXPECT_EQ(waitingTransitions(), 2u);
    ZORDllTransition first = {};
    first.size = sizeof first;
    ASSERT_EQ(zordll_input_peek_transition(input, &first), ZORDLL_OK);
    EXPECT_EQ(first.x, 120);
    EXPECT_EQ(first.y, 80);
    EXPECT_EQ(first.buttons, ZORDLL_BUTTON_LEFT);
    EXPECT_EQ(first.pressed, ZORDLL_BUTTON_LEFT);
    EXPECT_EQ(first.released, 0);
    EXPECT_EQ(first.hwheel, 0);
    EXPECT_EQ(first.time, pressedAt);
    EXPECT_EQ(waitingTransitions(), 2u) << "peeking takes nothing";

    const std::vector<ZORDllEvent> events = pollAll(input);
    // The release lies at x = 100 + 40 = 140 though the cursor never left 120: the events carry
    // the messages' positions, not the cursor's.
    const int down = (80 << 16) | 120, up = (80 << 16) | 140;
    EXPECT_EQ(plain(events),
              (std::vector<Event>{{IM_LBUTTONDOWN, down, L}, {IM_LBUTTONUP, up, 0}}));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].x, 140);
    EXPECT_EQ(events[1].y, 80);
    EXPECT_EQ(waitingTransitions(), 0u);
    EXPECT_EQ(zordll_input_peek_transition(input, &first), ZORDLL_NONE_WAITING);
}

TEST_F(CApiMessageTest, TheExtraButtonsOnlyWhenAskedFor) {
    openInput();
    pollAll(input);
    // A wheel message carries screen coordinates, so its point is given as (120, 80) directly, and
    // the turn of 120 sits in the high word of wParam.
    const auto clickX1AndTurn = [this] {
        send(WM_XBUTTONDOWN, client(20, 30), xButton(XBUTTON1));
        send(WM_XBUTTONUP, client(20, 30), xButton(XBUTTON1));
        send(WM_MOUSEHWHEEL, (80 << 16) | 120, uintptr_t{120} << 16);
        return plain(pollAll(input));
    };
    EXPECT_EQ(flag(zordll_input_extra_buttons), 0);
    EXPECT_EQ(clickX1AndTurn(), std::vector<Event>{});
    EXPECT_EQ(zordll_input_set_extra_buttons(input, 1), ZORDLL_OK);
    EXPECT_EQ(flag(zordll_input_extra_buttons), 1);
    const int at = (80 << 16) | 120;
    // Just these three: what was sent while the extra buttons were off is not delivered late.
    EXPECT_EQ(clickX1AndTurn(),
              (std::vector<Event>{
                  {IM_XBUTTON1DOWN, at, 0}, {IM_XBUTTON1UP, at, 0}, {IM_HWHEEL, 120, 0}}));
    EXPECT_EQ(zordll_input_set_extra_buttons(input, 0), ZORDLL_OK);
    EXPECT_EQ(clickX1AndTurn(), std::vector<Event>{});

    ZORDllInputInfo info = inputInfo(window);
    info.flags = ZORDLL_INPUT_EXTRA_BUTTONS;
    ZORDllInput* asked = nullptr;
    ASSERT_EQ(zordll_input_create(&info, &asked), ZORDLL_OK);
    int32_t report = 0;
    EXPECT_EQ(zordll_input_extra_buttons(asked, &report), ZORDLL_OK);
    EXPECT_EQ(report, 1) << "asked for at the set-up";
    zordll_input_destroy(asked);
}

// A transition the host takes, or its own refresh takes, is not delivered by the poll.
TEST_F(CApiMessageTest, TheHostsOwnRefreshAndNextTransitionTakeOneEach) {
    openInput();
    pollAll(input);
    send(WM_RBUTTONDOWN, client(20, 30));
    send(WM_RBUTTONUP, client(20, 30));
    send(WM_MBUTTONDOWN, client(20, 30));
    ZORDllTransition small = {};
    small.size = sizeof small - 1;
    EXPECT_EQ(zordll_input_next_transition(input, &small), ZORDLL_ERROR_STRUCT_SIZE);
    EXPECT_EQ(zordll_input_peek_transition(input, &small), ZORDLL_ERROR_STRUCT_SIZE);
    EXPECT_EQ(waitingTransitions(), 3u) << "nothing taken for a structure too small";

    ZORDllTransition taken = {};
    taken.size = sizeof taken;
    // Taking the right press also puts it in the virtual key bytes, so the queries below see the
    // button down while its release still waits.
    ASSERT_EQ(zordll_input_next_transition(input, &taken), ZORDLL_OK);
    EXPECT_EQ(taken.pressed, ZORDLL_BUTTON_RIGHT);
    int32_t down = 0;
    EXPECT_EQ(zordll_input_virtual_key_down(input, VK_RBUTTON, &down), ZORDLL_OK);
    EXPECT_EQ(down, 1) << "presented in the keyboard manager's bytes";
    uint8_t* keys = nullptr;
    // The pointer is fetched once and read again after the refresh, where the same bytes show the
    // new state.
    ASSERT_EQ(zordll_input_virtual_keys(input, &keys), ZORDLL_OK);
    EXPECT_EQ(keys[VK_RBUTTON] & 0x80, 0x80);

    EXPECT_EQ(zordll_input_refresh_virtual_keys(input), ZORDLL_OK);
    EXPECT_EQ(keys[VK_RBUTTON] & 0x80, 0) << "the release, taken by the refresh";
    EXPECT_EQ(waitingTransitions(), 1u);
    const int at = (80 << 16) | 120;
    // The drags are 0 because the press and the cursor are at the same screen point.
    EXPECT_EQ(plain(pollAll(input)), (std::vector<Event>{{IM_DRAGX, 0, IMF_MBUTTON},
                                                         {IM_DRAGY, 0, IMF_MBUTTON},
                                                         {IM_MBUTTONDOWN, at, IMF_MBUTTON},
                                                         {IM_DRAGX, 0, IMF_MBUTTON},
                                                         {IM_DRAGY, 0, IMF_MBUTTON}}))
        << "the middle press, then the call's own step with it held; no right click";
    EXPECT_EQ(zordll_input_next_transition(input, nullptr), ZORDLL_NONE_WAITING);
}

TEST_F(CApiMessageTest, PastTheBoundTheMergedTransitionsAreCounted) {
    openInput();
    CKBManager classes; // the same messages through the classes' manager
    // Each click is two transitions and nothing is taken in between, so an even capacity is passed
    // by 16.
    for (int click = 0; click < CKB_TRANSITION_CAPACITY / 2 + 8; ++click)
        for (uint32_t msg : {WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            send(msg, client(20 + click % 7, 30));
            // Fed before the clock moves again, so both managers get the message at the same time
            // and their counts can be compared.
            classes.OnWindowMessage(window, msg, 0, client(20 + click % 7, 30));
        }
    uint64_t dropped = 0;
    EXPECT_EQ(zordll_input_dropped_transitions(input, &dropped), ZORDLL_OK);
    EXPECT_EQ(waitingTransitions(), uint32_t(CKB_TRANSITION_CAPACITY));
    EXPECT_EQ(dropped, uint64_t(classes.DroppedTransitions()));
    EXPECT_GT(dropped, 0u);
    classes.EndWindowMessageMode();
}

// TalUtil keeps eight managers in the mode; ending the mode, or destroying the handle, gives
// the place back, and destroying also gives up the mouse capture the handle took.
TEST_F(CApiMessageTest, EightHandlesInTheModeAndEachGivesItsPlaceBack) {
    // Makes a handle on its own window, without devices, and tells whether a press got it into the
    // mode. The message goes straight to the new handle, since send() feeds only `input`. No
    // release follows, so the button stays down.
    const auto handleInMode = [] {
        const HWND own = zorsim::createWindow();
        ZORDllInputInfo info = inputInfo(own, false, false);
        ZORDllInput* made = nullptr;
        EXPECT_EQ(zordll_input_create(&info, &made), ZORDLL_OK);
        zordll_input_window_message(made, own, WM_LBUTTONDOWN, 0, client(1, 1));
        int32_t on = 0;
        zordll_input_message_mode(made, &on);
        return std::make_pair(made, on);
    };
    std::vector<ZORDllInput*> handles;
    for (int i = 0; i < 8; ++i) {
        const auto made = handleInMode();
        EXPECT_EQ(made.second, 1) << i;
        handles.push_back(made.first);
    }
    EXPECT_NE(zorsim::capture(), nullptr) << "the last press took the capture";
    openInput();
    // The message still returns ZORDLL_OK, as send() checks; only the flag shows that no place was
    // left. Asking for the extra buttons needs a place too, but reports the lack as an error.
    send(WM_LBUTTONDOWN, client(1, 1));
    EXPECT_EQ(flag(zordll_input_message_mode), 0) << "a ninth";
    EXPECT_EQ(zordll_input_set_extra_buttons(input, 1), ZORDLL_ERROR_NO_PLACE);
    ZORDllInputInfo info = inputInfo(window);
    info.flags = ZORDLL_INPUT_EXTRA_BUTTONS;
    // Starts as an address that is not null and is never followed, so that the check below proves
    // a refused create clears it.
    ZORDllInput* refused = reinterpret_cast<ZORDllInput*>(&info);
    EXPECT_EQ(zordll_input_create(&info, &refused), ZORDLL_ERROR_NO_PLACE);
    EXPECT_EQ(refused, nullptr);

    EXPECT_EQ(zordll_input_end_message_mode(handles[0]), ZORDLL_OK);
    // The handle left out before gets in with later button messages, without being created again.
    send(WM_LBUTTONUP, client(1, 1));
    send(WM_LBUTTONDOWN, client(1, 1));
    EXPECT_EQ(flag(zordll_input_message_mode), 1) << "the place ending the mode gave back";
    // `input` stays open until TearDown, so it must leave the mode for all eight places to be free
    // in the second round.
    EXPECT_EQ(zordll_input_end_message_mode(input), ZORDLL_OK);

    for (ZORDllInput* handle : handles)
        EXPECT_EQ(zordll_input_destroy(handle), ZORDLL_OK);
    EXPECT_EQ(zorsim::capture(), nullptr) << "the capture the last handle took, given up";
    // These handles are destroyed; left in the list, they would be destroyed again by the last
    // loop.
    handles.clear();
    for (int i = 0; i < 8; ++i) {
        const auto made = handleInMode();
        EXPECT_EQ(made.second, 1) << "a place a destroyed handle gave back, " << i;
        handles.push_back(made.first);
    }
    for (ZORDllInput* handle : handles)
        zordll_input_destroy(handle);
}

} // namespace
