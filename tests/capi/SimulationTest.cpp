// The simulation and the replay through the C interface (ZORDll/sim/zordll_sim.h): the desktop
// a C host scripts, the window procedure, the reset with the release clocks, and session files
// replayed into a handle, poll by poll, as the replay library replays them into a device.
#include "CFixture.h"
#include "ReplayHost.h"

#include <ZORDll/sim/zordll_sim.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// A fresh desktop, made through the C interface, with a handle of the test's own; the handle
// is destroyed and the window procedure taken away before the interfaces are audited.
class CSimTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(zordll_sim_reset(), ZORDLL_OK); }

    void TearDown() override {
        zordll_sim_set_window_procedure(nullptr, nullptr);
        EXPECT_EQ(zordll_input_destroy(input), ZORDLL_OK);
        EXPECT_EQ(zorsim::liveInterfaces(), 0);
        EXPECT_EQ(zorsim::auditFaults(), 0);
    }

    void* newWindow() {
        void* window = nullptr;
        EXPECT_EQ(zordll_sim_create_window(&window), ZORDLL_OK);
        return window;
    }

    // A handle for `window`, with the keyboard and the mouse and no threshold.
    void openInput(void* window) {
        void* instance = nullptr;
        ASSERT_EQ(zordll_sim_instance(&instance), ZORDLL_OK);
        ZORDllInputInfo info = {};
        info.size = sizeof info;
        info.window = window;
        info.instance = instance;
        info.keyboard = info.mouse = 1;
        ASSERT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
    }

    // A left click, pressed in one poll and released in the next; the release's events.
    std::vector<Event> leftClick() {
        zordll_sim_set_virtual_key(VK_LBUTTON, 0x80);
        pollAll(input);
        zordll_sim_advance_ticks(50);
        zordll_sim_set_virtual_key(VK_LBUTTON, 0);
        return plain(pollAll(input));
    }

    ZORDllInput* input = nullptr;
};

// What a host scripts reaches the handle: the cursor, the buttons and modifier keys, the wheel,
// the keyboard's scan codes and the mouse device.
TEST_F(CSimTest, TheScriptedDesktopIsWhatTheHandleReads) {
    openInput(newWindow());
    zordll_sim_set_cursor_pos(-20, 310);
    zordll_sim_set_virtual_key(VK_SHIFT, 0x80);
    zordll_sim_set_virtual_key(VK_RBUTTON, 0x80);
    zordll_sim_turn_wheel(-120);
    const int at = (310 << 16) | 0xFFEC;
    EXPECT_EQ(plain(pollAll(input)),
              (std::vector<Event>{{IM_WHEEL, -120, IMF_SHIFT | IMF_RBUTTON},
                                  {IM_RBUTTONDOWN, at, IMF_SHIFT | IMF_RBUTTON}}));

    zordll_sim_set_scan_key(0x39, 1);
    zordll_sim_set_mouse_button(2, 1);
    zordll_sim_move_mouse(7, -3);
    int32_t down = 0;
    ZORDllMouseState mouse = {sizeof mouse, 0, 0, 0, 0};
    ASSERT_EQ(zordll_input_read_keyboard(input), ZORDLL_OK);
    EXPECT_EQ(zordll_input_key_down(input, 0x39, &down), ZORDLL_OK);
    EXPECT_EQ(down, 1);
    ASSERT_EQ(zordll_input_read_mouse(input, &mouse), ZORDLL_OK);
    EXPECT_EQ(mouse.x, 7);
    EXPECT_EQ(mouse.y, -3);
    EXPECT_EQ(mouse.buttons, 1u << 2);
    EXPECT_EQ(zordll_sim_set_mouse_button(8, 1), ZORDLL_ERROR_ARGUMENT) << "buttons 0 to 7";
    void** none = nullptr;
    EXPECT_EQ(zordll_sim_create_window(none), ZORDLL_ERROR_ARGUMENT);
    EXPECT_EQ(zordll_sim_instance(none), ZORDLL_ERROR_ARGUMENT);
}

// The double-click time a handle takes at its set-up, the tick count that times the releases,
// and the foreground.
TEST_F(CSimTest, TheClockTheDoubleClickTimeAndTheForeground) {
    zordll_sim_set_double_click_time(200);
    void* window = newWindow();
    openInput(window);
    uint32_t doubleClick = 0;
    zordll_input_double_click_time(input, &doubleClick);
    EXPECT_EQ(doubleClick, 200u);
    zordll_sim_set_tick_count(10000);
    leftClick();
    zordll_sim_advance_ticks(100);
    EXPECT_EQ(leftClick().back().code, uint32_t{IM_LBUTTONDBLCLK}) << "150 ms after the last";
    zordll_sim_advance_ticks(300);
    EXPECT_EQ(leftClick().back().code, uint32_t{IM_LBUTTONUP}) << "350 ms after";

    zordll_sim_set_foreground(nullptr);
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_ERROR_NOT_ACQUIRED);
    zordll_sim_set_foreground(window);
    EXPECT_EQ(zordll_input_read_keyboard(input), ZORDLL_OK);
}

// The reset waits for the devices to be given up, and puts the release clocks back too: the
// first release after it is a single click, however soon after the last one before it.
TEST_F(CSimTest, AResetIsRefusedWhileDevicesAreOpenAndStartsTheClocksAfresh) {
    openInput(newWindow());
    zordll_sim_set_tick_count(5000);
    leftClick();
    EXPECT_EQ(zordll_sim_reset(), ZORDLL_ERROR_DEVICES_OPEN);
    EXPECT_EQ(zorsim::liveInterfaces(), 3) << "nothing was reset";
    ASSERT_EQ(zordll_input_release(input), ZORDLL_OK);
    ASSERT_EQ(zordll_sim_reset(), ZORDLL_OK);
    void* window = nullptr;
    zordll_sim_create_window(&window);
    ZORDllInputInfo info = inputInfo(static_cast<HWND>(window));
    ASSERT_EQ(zordll_input_init(input, &info), ZORDLL_OK);
    zordll_sim_set_tick_count(5100);
    EXPECT_EQ(leftClick().back().code, uint32_t{IM_LBUTTONUP}) << "no double click";
}

// The host's procedure receives the messages sent and the capture's change that follows, and a
// handle fed them delivers each transition where and when its message happened.
TEST_F(CSimTest, TheWindowProcedureReceivesTheMessagesAndFeedsTheHandle) {
    void* window = newWindow();
    openInput(window);
    zordll_sim_set_client_origin(window, 100, 50);
    struct Host {
        ZORDllInput* input;
        std::vector<uint32_t> messages;
    } host = {input, {}};
    const ZORDllSimWindowProcedure procedure = [](void* context, void* w, uint32_t msg,
                                                  uintptr_t wParam, intptr_t lParam) {
        Host& self = *static_cast<Host*>(context);
        self.messages.push_back(msg);
        zordll_input_window_message(self.input, w, msg, wParam, lParam);
    };
    ASSERT_EQ(zordll_sim_set_window_procedure(procedure, &host), ZORDLL_OK);
    zordll_sim_set_tick_count(1000);
    const intptr_t client = (20 << 16) | 10;
    zordll_sim_send_message(window, WM_LBUTTONDOWN, 0, client, 900, 110, 70);
    zordll_sim_send_message(window, WM_LBUTTONUP, 0, client, 920, 110, 70);
    EXPECT_EQ(host.messages, (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP}))
        << "the capture kept through the release's own handling";
    zordll_sim_set_cursor_pos(400, 300);
    const int at = (70 << 16) | 110;
    std::vector<Event> clicks;
    for (const Event& event : plain(pollAll(input)))
        if (event.code != IM_MOUSEMOVE)
            clicks.push_back(event);
    EXPECT_EQ(host.messages.back(), uint32_t{WM_CAPTURECHANGED}) << "given back at the poll";
    EXPECT_EQ(clicks,
              (std::vector<Event>{{IM_LBUTTONDOWN, at, IMF_LBUTTON}, {IM_LBUTTONUP, at, 0}}));
    ASSERT_EQ(zordll_sim_set_window_procedure(nullptr, nullptr), ZORDLL_OK);
    zordll_sim_send_message(window, WM_LBUTTONDOWN, 0, client, 950, 110, 70);
    EXPECT_EQ(host.messages.size(), 3u) << "no procedure, no message";
}

// A session replayed poll by poll into a handle, its messages fed through the host's procedure.
struct Replayed {
    std::vector<Event> events;
    std::vector<ZORDllReplayPoll> polls;
};

Replayed replayThroughC(const std::string& path, ZORDllInput*& input) {
    Replayed replayed;
    ZORDllReplay* replay = nullptr;
    EXPECT_EQ(zordll_replay_create(&replay), ZORDLL_OK);
    EXPECT_EQ(zordll_replay_open(replay, path.c_str(), 500), ZORDLL_OK);
    void* window = nullptr;
    EXPECT_EQ(zordll_replay_window(replay, &window), ZORDLL_OK);
    ZORDllInputInfo info = inputInfo(static_cast<HWND>(window));
    info.mousePrecision = 2;
    EXPECT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
    zordll_sim_set_window_procedure(
        [](void* context, void* w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
            zordll_input_window_message(*static_cast<ZORDllInput**>(context), w, msg, wParam,
                                        lParam);
        },
        &input);
    ZORDllEvent events[4];
    uint32_t written = 0;
    int32_t result;
    while ((result = zordll_replay_step(replay, input, events, ZORDLL_EVENT_SIZE, 4, &written)) >=
               0 &&
           result != ZORDLL_END_OF_SESSION) {
        const std::vector<ZORDllEvent> all =
            takeAll(input, result, std::vector<ZORDllEvent>(events, events + written));
        for (const ZORDllEvent& event : all)
            replayed.events.push_back(plain(event));
        ZORDllReplayPoll poll = {sizeof poll, 0, 0, 0, 0};
        EXPECT_EQ(zordll_replay_poll_info(replay, &poll), ZORDLL_OK);
        replayed.polls.push_back(poll);
    }
    EXPECT_EQ(result, ZORDLL_END_OF_SESSION) << zordll_result_message(result);
    EXPECT_EQ(zordll_replay_step(replay, input, events, ZORDLL_EVENT_SIZE, 4, &written),
              ZORDLL_END_OF_SESSION)
        << "and so on";
    zordll_sim_set_window_procedure(nullptr, nullptr);
    EXPECT_EQ(zordll_replay_destroy(replay), ZORDLL_OK);
    return replayed;
}

class CReplayTest : public CSimTest, public ::testing::WithParamInterface<const char*> {};

// The same events as the replay library gives a device, and each poll's tick and line as the
// session's own walk reads them.
TEST_P(CReplayTest, ASessionGivesTheHandleTheEventsTheReplayLibraryGives) {
    const std::string path = std::string(ZORDLL_SOURCE_DIR) + "/" + GetParam();
    const std::vector<zorreplay::SessionState> polls = sessionPolls(path);
    const std::vector<Event> expected = replayedEvents(path, 500);
    ASSERT_EQ(zordll_sim_reset(), ZORDLL_OK);
    const Replayed viaC = replayThroughC(path, input);
    EXPECT_GE(viaC.events.size(), 10u);
    EXPECT_EQ(viaC.events, expected);
    ASSERT_EQ(viaC.polls.size(), polls.size());
    for (size_t i = 0; i < polls.size(); ++i) {
        EXPECT_EQ(viaC.polls[i].poll, i + 1);
        EXPECT_EQ(viaC.polls[i].tick, polls[i].tick) << "poll " << i + 1;
        EXPECT_EQ(viaC.polls[i].elapsed, polls[i].elapsed) << "poll " << i + 1;
    }
    EXPECT_GT(viaC.polls.back().line, viaC.polls.front().line);
}

INSTANTIATE_TEST_SUITE_P(Sessions, CReplayTest,
                         ::testing::Values("examples/tour.session",
                                           "tools/replay/tests/sessions/messages.session"));

class CReplayResultTest : public CSimTest {};

// The problems of a file that is not well formed, as zorreplay prints them, and of one that is
// missing; nothing is reset for either.
TEST_F(CReplayResultTest, TheProblemsOfAFileAreItsLinesAndReasons) {
    const std::string sessions = std::string(ZORDLL_SOURCE_DIR) + "/tools/replay/tests/sessions";
    std::ifstream stderrFile(sessions + "/many-mistakes.stderr");
    std::vector<std::string> expected;
    for (std::string line; std::getline(stderrFile, line);)
        if (line.rfind("SOURCE_DIR/", 0) == 0)
            expected.push_back(sessions + line.substr(std::string("SOURCE_DIR").size()));
    ASSERT_EQ(expected.size(), 10u);

    void* window = newWindow();
    ZORDllReplay* replay = nullptr;
    ASSERT_EQ(zordll_replay_create(&replay), ZORDLL_OK);
    EXPECT_EQ(zordll_replay_open(replay, (sessions + "/many-mistakes.session").c_str(), 500),
              ZORDLL_ERROR_SESSION);
    uint32_t listed = 0;
    uint64_t unlisted = 0;
    EXPECT_EQ(zordll_replay_problems(replay, &listed, &unlisted), ZORDLL_OK);
    EXPECT_EQ(listed, 10u);
    EXPECT_EQ(unlisted, 3u);
    for (uint32_t i = 0; i < listed; ++i) {
        const char* text = nullptr;
        ASSERT_EQ(zordll_replay_problem(replay, i, &text), ZORDLL_OK);
        EXPECT_EQ(text, expected[i]);
    }
    const char* text = nullptr;
    EXPECT_EQ(zordll_replay_problem(replay, listed, &text), ZORDLL_ERROR_ARGUMENT);
    void* replayWindow = window;
    EXPECT_EQ(zordll_replay_window(replay, &replayWindow), ZORDLL_OK);
    EXPECT_EQ(replayWindow, nullptr);
    EXPECT_EQ(zordll_replay_next(replay), ZORDLL_END_OF_SESSION) << "nothing to replay";

    const std::string missing = sessions + "/no-such.session";
    EXPECT_EQ(zordll_replay_open(replay, missing.c_str(), 500), ZORDLL_ERROR_SESSION);
    ASSERT_EQ(zordll_replay_problem(replay, 0, &text), ZORDLL_OK);
    EXPECT_EQ(std::string(text), "cannot open " + missing + ": No such file or directory");

    openInput(window);
    const std::string tour = std::string(ZORDLL_SOURCE_DIR) + "/examples/tour.session";
    EXPECT_EQ(zordll_replay_open(replay, tour.c_str(), 500), ZORDLL_ERROR_DEVICES_OPEN)
        << "the open would reset the desktop under the handle";
    EXPECT_EQ(zorsim::liveInterfaces(), 3);
    zordll_replay_destroy(replay);
}

// A step with events of the last poll waiting, or with a bad array or handle, does nothing: the
// poll is still to come.
TEST_F(CReplayResultTest, AStepThatCannotPollLeavesThePollToCome) {
    const std::string tour = std::string(ZORDLL_SOURCE_DIR) + "/examples/tour.session";
    ZORDllReplay* replay = nullptr;
    ASSERT_EQ(zordll_replay_create(&replay), ZORDLL_OK);
    ASSERT_EQ(zordll_replay_open(replay, tour.c_str(), 500), ZORDLL_OK);
    void* window = nullptr;
    zordll_replay_window(replay, &window);
    openInput(window);
    ZORDllEvent event;
    uint32_t written = 9;
    ASSERT_EQ(zordll_replay_step(replay, input, nullptr, ZORDLL_EVENT_SIZE, 0, &written),
              ZORDLL_MORE_EVENTS)
        << "the first poll's move waits";
    EXPECT_EQ(written, 0u);
    const struct {
        ZORDllInput* input;
        ZORDllEvent* events;
        uint32_t eventSize, capacity;
        int32_t result;
    } cases[] = {
        {input, &event, ZORDLL_EVENT_SIZE, 1, ZORDLL_ERROR_EVENTS_WAITING},
        {nullptr, &event, ZORDLL_EVENT_SIZE, 1, ZORDLL_ERROR_ARGUMENT},
        {input, nullptr, ZORDLL_EVENT_SIZE, 1, ZORDLL_ERROR_ARGUMENT},
        {input, &event, ZORDLL_EVENT_SIZE - 1, 1, ZORDLL_ERROR_STRUCT_SIZE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zordll_replay_step(replay, c.input, c.events, c.eventSize, c.capacity, &written),
                  c.result);
        ZORDllReplayPoll poll = {sizeof poll, 0, 0, 0, 0};
        zordll_replay_poll_info(replay, &poll);
        EXPECT_EQ(poll.poll, 1u) << "no poll was made: " << c.result;
    }
    takeAll(input, ZORDLL_MORE_EVENTS, {});
    EXPECT_EQ(zordll_replay_step(replay, input, &event, ZORDLL_EVENT_SIZE, 1, &written), ZORDLL_OK);
    ZORDllReplayPoll small = {sizeof small - 1, 0, 0, 0, 0};
    EXPECT_EQ(zordll_replay_poll_info(replay, &small), ZORDLL_ERROR_STRUCT_SIZE);
    zordll_replay_destroy(replay);
}

TEST(CReplayKeyNameTest, ScanCodesHaveTheSessionFormatsNames) {
    const struct {
        uint32_t code;
        const char* name;
    } names[] = {{0x39, "space"}, {0x2A, "lshift"}, {0x1C, "enter"}, {0x17, "i"}, {0x00, nullptr}};
    for (const auto& n : names) {
        const char* name = "unset";
        EXPECT_EQ(zordll_replay_key_name(n.code, &name), ZORDLL_OK);
        if (n.name)
            EXPECT_STREQ(name, n.name) << n.code;
        else
            EXPECT_EQ(name, nullptr) << n.code;
    }
    const char* name = nullptr;
    EXPECT_EQ(zordll_replay_key_name(256, &name), ZORDLL_ERROR_ARGUMENT);
    EXPECT_EQ(zordll_replay_key_name(0x39, nullptr), ZORDLL_ERROR_ARGUMENT);
}

} // namespace
