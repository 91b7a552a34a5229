// The keyboard's side of the message-fed mode through the C interface: the flags and the
// setters, the key events and characters among the events, the sticky keys' taps in the
// keyboard's read, and the count of what went past the bound.
#include "CFixture.h"

namespace {

using zorsim::keyParam;

constexpr uint32_t kSetFocus = 0x0007;

class CApiKeysTest : public CApiTest {
protected:
    void send(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
        zorsim::advanceTicks(10);
        EXPECT_EQ(zordll_input_window_message(input, window, msg, wParam, lParam), ZORDLL_OK);
    }
    void tap(uint8_t vk, unsigned scan) {
        send(WM_KEYDOWN, vk, keyParam(scan, true));
        send(WM_KEYUP, vk, keyParam(scan, false));
    }

    int32_t flag(int32_t (*query)(ZORDllInput*, int32_t*)) {
        int32_t value = -1;
        EXPECT_EQ(query(input, &value), ZORDLL_OK);
        return value;
    }

    ZORDllInput* openWith(uint32_t flags) {
        ZORDllInputInfo info = inputInfo(window);
        info.flags = flags;
        EXPECT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
        return input;
    }
};

// Each setting by its flag at the set-up and by its setter, and its getter.
TEST_F(CApiKeysTest, TheFlagsAndTheSettersAskForEachSetting) {
    const struct {
        uint32_t flag;
        int32_t (*set)(ZORDllInput*, int32_t);
        int32_t (*get)(ZORDllInput*, int32_t*);
    } settings[] = {
        {ZORDLL_INPUT_KEY_EVENTS, zordll_input_set_key_events, zordll_input_key_events},
        {ZORDLL_INPUT_STICKY_KEYS, zordll_input_set_sticky_keys, zordll_input_sticky_keys},
        {ZORDLL_INPUT_TEXT_INPUT, zordll_input_set_text_input, zordll_input_text_input},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.flag);
        openWith(setting.flag);
        for (const auto& other : settings)
            EXPECT_EQ(flag(other.get), other.flag == setting.flag ? 1 : 0);
        EXPECT_EQ(setting.set(input, 0), ZORDLL_OK);
        EXPECT_EQ(flag(setting.get), 0);
        EXPECT_EQ(setting.set(input, 1), ZORDLL_OK);
        EXPECT_EQ(flag(setting.get), 1);
        EXPECT_EQ(zordll_input_destroy(input), ZORDLL_OK);
        input = nullptr;
    }
}

// The key events and characters come among the poll's events, in the order the window received
// them, their value the key's codes or the code point, with no position.
TEST_F(CApiKeysTest, KeyEventsAndCharactersAreEventsOfThePoll) {
    openWith(ZORDLL_INPUT_KEY_EVENTS | ZORDLL_INPUT_TEXT_INPUT);
    zorsim::setCursorPos(120, 80);
    pollAll(input);
    send(WM_KEYDOWN, 'A', keyParam(0x1E, true));
    send(WM_CHAR, 'a', 0);
    send(WM_LBUTTONDOWN, 0, 0);
    send(WM_KEYUP, 'A', keyParam(0x1E, false));
    send(WM_LBUTTONUP, 0, 0);
    const std::vector<ZORDllEvent> events = pollAll(input);
    EXPECT_EQ(plain(events), (std::vector<Event>{{ZORDLL_EVENT_KEYDOWN, 0x411E, 0},
                                                 {ZORDLL_EVENT_CHAR, 'a', 0},
                                                 {ZORDLL_EVENT_MOUSEMOVE, 0, 0},
                                                 {ZORDLL_EVENT_LBUTTONDOWN, 0, IMF_LBUTTON},
                                                 {ZORDLL_EVENT_KEYUP, 0x411E, IMF_LBUTTON},
                                                 {ZORDLL_EVENT_LBUTTONUP, 0, 0},
                                                 {ZORDLL_EVENT_MOUSEMOVE, 80 << 16 | 120, 0}}));
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[1].x, 0);
    EXPECT_EQ(events[1].y, 0);
}

// A tap between two reads of the keyboard is down after the second, once.
TEST_F(CApiKeysTest, StickyKeysShowTheTapInTheKeyboardsRead) {
    openWith(ZORDLL_INPUT_STICKY_KEYS);
    send(kSetFocus, 0, 0); // the first message starts the mode
    ASSERT_EQ(zordll_input_read_keyboard(input), ZORDLL_OK);
    tap(VK_SPACE, 0x39);
    int32_t down = -1;
    ASSERT_EQ(zordll_input_read_keyboard(input), ZORDLL_OK);
    EXPECT_EQ(zordll_input_key_down(input, 0x39, &down), ZORDLL_OK);
    EXPECT_EQ(down, 1);
    ASSERT_EQ(zordll_input_read_keyboard(input), ZORDLL_OK);
    EXPECT_EQ(zordll_input_key_down(input, 0x39, &down), ZORDLL_OK);
    EXPECT_EQ(down, 0);
}

// Past the bound the key events not kept are counted, and the poll, whose queue holds the most
// a poll can send, ends with the keys' state right.
TEST_F(CApiKeysTest, PastTheBoundTheDroppedKeyEventsAreCounted) {
    EXPECT_EQ(ZORDLL_KEY_EVENT_CAPACITY, CKB_KEY_EVENT_CAPACITY);
    openWith(ZORDLL_INPUT_KEY_EVENTS);
    zorsim::setCursorPos(120, 80);
    for (int i = 0; i < ZORDLL_KEY_EVENT_CAPACITY / 2; ++i)
        tap('A', 0x1E);
    send(WM_KEYDOWN, 'A', keyParam(0x1E, true));
    uint64_t dropped = 0;
    EXPECT_EQ(zordll_input_dropped_key_events(input, &dropped), ZORDLL_OK);
    EXPECT_EQ(dropped, 1u);
    const std::vector<ZORDllEvent> events = pollAll(input, 500);
    ASSERT_EQ(events.size(), static_cast<std::size_t>(ZORDLL_KEY_EVENT_CAPACITY) + 2);
    EXPECT_EQ(plain(events[ZORDLL_KEY_EVENT_CAPACITY - 1]), (Event{ZORDLL_EVENT_KEYUP, 0x411E, 0}));
    EXPECT_EQ(plain(events[ZORDLL_KEY_EVENT_CAPACITY]), (Event{ZORDLL_EVENT_KEYDOWN, 0x411E, 0}))
        << "the press that did not fit";
    EXPECT_EQ(plain(events.back()), (Event{ZORDLL_EVENT_MOUSEMOVE, 80 << 16 | 120, 0}));
}

// A set-up whose flags find no free place fails and leaves nothing: its place, asked for by an
// earlier flag, is given back.
TEST_F(CApiKeysTest, ASetUpWithoutAFreePlaceGivesBackWhatItTook) {
    std::vector<ZORDllInput*> handles;
    for (int i = 0; i < 7; ++i) {
        ZORDllInputInfo info = inputInfo(window, false, false);
        info.flags = ZORDLL_INPUT_TEXT_INPUT;
        ZORDllInput* made = nullptr;
        ASSERT_EQ(zordll_input_create(&info, &made), ZORDLL_OK);
        handles.push_back(made);
    }
    openWith(ZORDLL_INPUT_KEY_EVENTS);
    ZORDllInputInfo info = inputInfo(window);
    info.flags = ZORDLL_INPUT_STICKY_KEYS | ZORDLL_INPUT_TEXT_INPUT;
    ZORDllInput* refused = nullptr;
    EXPECT_EQ(zordll_input_create(&info, &refused), ZORDLL_ERROR_NO_PLACE);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(zordll_input_set_sticky_keys(input, 1), ZORDLL_OK) << "the eighth place is its own";
    EXPECT_EQ(zordll_input_destroy(input), ZORDLL_OK);
    input = nullptr;
    ZORDllInput* eighth = nullptr;
    EXPECT_EQ(zordll_input_create(&info, &eighth), ZORDLL_OK) << "the place given back";
    EXPECT_EQ(zordll_input_destroy(eighth), ZORDLL_OK);
    for (ZORDllInput* handle : handles)
        EXPECT_EQ(zordll_input_destroy(handle), ZORDLL_OK);
}

} // namespace
