// The hosts of the recorder and replay tests: a device with both the keyboard and the mouse,
// a sink and a keyboard manager, and a move threshold of 2 pixels; and what a recording
// replays.
#pragma once

#include "SimFixture.h"

#include <ZORDll/ZORRecorder.h>
#include <ZORDll/replay/ZORReplay.h>
#include <ZORDll/sim/ZORSimModule.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

// The lines of a file, a recording's.
inline std::vector<std::string> fileLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

inline ZORInputInit hostInit(HWND window, ZORInputSink* sink, CKBManager* keys) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = zorsim::instance();
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = sink;
    init.pKBManager = keys;
    init.nMousePrecision = 2;
    return init;
}

// A host replaying a session: initialise it after the session is open. Its device reports
// to `sink`, or to the host's own sink when one is given.
struct ReplayHost {
    RecordingSink sink;
    CKBManager keys;
    ZORInputDevice device;

    bool init(HWND window, ZORInputSink* own = nullptr) {
        ZORInputInit init = hostInit(window, own ? own : &sink, &keys);
        return device.Init(&init) == 0;
    }
};

using PollEvents = std::vector<std::vector<Event>>;

// A host that records its polls into a file: its sink (`sink`, or its own when given) gets
// the events through the recorder; `polls` keeps those `sink` got in each DealMouse.
struct RecordingHost {
    RecordingSink sink;
    CKBManager keys;
    ZORRecorder recorder;
    ZORInputDevice device;
    PollEvents polls;

    explicit RecordingHost(const std::string& path, ZORInputSink* own = nullptr,
                           bool extraButtons = false)
        : recorder(own ? own : &sink) {
        if (extraButtons)
            keys.SetExtraButtons(true);
        ZORInputInit init = hostInit(zorsim::createWindow(), recorder.Sink(), &keys);
        EXPECT_EQ(device.Init(&init), 0);
        EXPECT_TRUE(recorder.Open(path.c_str(), &device, &keys)) << recorder.Error();
    }

    // The first half of a frame: the poll's keyboard read and DealMouse.
    void deal() {
        const std::size_t before = sink.events.size();
        device.GainKeyBoardState();
        device.DealMouse();
        polls.emplace_back(sink.events.begin() + static_cast<std::ptrdiff_t>(before),
                           sink.events.end());
    }
    void frame() {
        deal();
        EXPECT_TRUE(recorder.Record());
    }
};

// A file of the running test's own: ctest runs the tests of one program side by side, and a
// recorder's mapped file truncated by another test's write would end it with SIGBUS.
inline std::string sessionPath(const char* name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + test->test_suite_name() + "." + test->name() + "-" + name;
}

// The input of every poll of a session file, as a replay sets the desktop for it.
inline std::vector<zorreplay::SessionState> sessionPolls(const std::string& path) {
    zorreplay::Session session;
    EXPECT_TRUE(session.open(path))
        << (session.problems().empty() ? "" : session.problems()[0].text());
    std::vector<zorreplay::SessionState> polls;
    while (session.next())
        polls.push_back(session.input());
    return polls;
}

// Has the simulated window's messages go to a keyboard manager, as a host's window procedure
// gives them, until the end of the scope.
struct FeedingWindowProcedure {
    explicit FeedingWindowProcedure(CKBManager& keys) : keys(keys) {
        zorsim::setWindowProcedure([&keys](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            keys.OnWindowMessage(w, msg, wParam, lParam);
        });
    }
    ~FeedingWindowProcedure() {
        zorsim::setWindowProcedure(nullptr);
        keys.EndWindowMessageMode();
    }
    CKBManager& keys;
};

// What the host's sink receives in each poll when the session is replayed into a fresh
// device, whose keyboard manager is fed the session's window messages and set by its
// extrabuttons lines (and asked for the extra buttons first); `keyboardRead` sees the device
// after each poll's GainKeyBoardState.
inline PollEvents
replayedPolls(const std::string& path, UINT doubleClickTime, bool extraButtons = false,
              const std::function<void(const ZORInputDevice&)>& keyboardRead = {}) {
    zorreplay::Session session;
    EXPECT_TRUE(session.open(path, doubleClickTime))
        << (session.problems().empty() ? "" : session.problems()[0].text());
    ReplayHost host;
    EXPECT_TRUE(host.init(session.window()));
    const FeedingWindowProcedure feeding(host.keys);
    session.setKeyboardManager(&host.keys);
    if (extraButtons)
        host.keys.SetExtraButtons(true);
    PollEvents polls;
    while (session.step([&] {
        host.device.GainKeyBoardState();
        if (keyboardRead)
            keyboardRead(host.device);
        host.device.DealMouse();
        polls.push_back(host.sink.take());
    })) {
    }
    EXPECT_TRUE(session.problems().empty());
    return polls;
}

// The same, all polls' events in one list.
inline std::vector<Event> replayedEvents(const std::string& path, UINT doubleClickTime,
                                         bool extraButtons = false) {
    std::vector<Event> events;
    for (const std::vector<Event>& poll : replayedPolls(path, doubleClickTime, extraButtons))
        events.insert(events.end(), poll.begin(), poll.end());
    return events;
}

// The double-click time of the recorder tests.
constexpr UINT kRecordingDoubleClick = 500;

// The recorder tests' start: a fresh simulation, the double-click time, the tick count at 20000
// and the cursor at (300, 200).
class RecorderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        zorsim::reset();
        zorsim::setDoubleClickTime(kRecordingDoubleClick);
        zorsim::resetReleaseClocks();
        zorsim::setTickCount(20000);
        zorsim::setCursorPos(300, 200);
    }
};
