// The tick the recorder writes for each poll: the tick read at Record for a poll without a
// release; for a release, the tick read while it is delivered, or, when the clock moved so
// far since the module timed it that this tick would decide the click otherwise, the nearest
// earlier one that decides it as the module did. Each case checks the written ticks, as a
// replay reads them, and that the replay gives the live events.
#include "ReplayHost.h"

#include <string>
#include <vector>

namespace {

constexpr UINT kDoubleClick = 500;

// One poll: the button pressed or released before it, the tick at its start, the clock
// moving by `running` ms at each of its first `reads` tick reads (the module's and the
// recorder's, in the order they come) and by `beforeRecord` ms between DealMouse and Record,
// and the tick the recording must give it.
struct Poll {
    const char* what;
    BYTE button;
    BYTE byte;
    DWORD at;
    DWORD running;
    int reads;
    DWORD beforeRecord;
    DWORD written;
};

constexpr BYTE L = VK_LBUTTON, R = VK_RBUTTON;

// A fresh desktop, the module's release clocks as in a fresh process, so that the first
// release of each button only starts its clock.
void freshDesktop() {
    zorsim::reset();
    zorsim::setDoubleClickTime(kDoubleClick);
}

// What a sink of the recorded host's own kind receives when the session is replayed, its
// keyboard manager fed the session's messages.
template <class Sink> std::vector<Event> replayedInto(const std::string& path) {
    zorreplay::Session session;
    EXPECT_TRUE(session.open(path, kDoubleClick));
    ReplayHost replay;
    Sink sink;
    sink.keys = &replay.keys;
    EXPECT_TRUE(replay.init(session.window(), &sink));
    const FeedingWindowProcedure feeding(replay.keys);
    EXPECT_TRUE(session.run(replay.device));
    return sink.events;
}

// The module's release clocks start as in a fresh process, so that the first release of
// each button only starts its clock.
const Poll kPolls[] = {
    {"left press, the first poll", L, 0x80, 0, 0, 0, 0, 0},
    {"the first left release, 100 ms after the first poll: the tick of its delivery", L, 0, 100, 0,
     0, 5, 100},
    {"a wait of 1 ms", 0, 0, 101, 0, 0, 0, 101},
    {"no release: the tick read at Record", 0, 0, 110, 0, 0, 7, 117},
    {"the clock runs before Record", 0, 0, 120, 3, 1, 0, 123},
    {"left press", L, 0x80, 300, 0, 0, 0, 300},
    {"the clock runs before the module reads it: 499 ms, a double click", L, 0, 580, 19, 1, 0, 599},
    {"left press", L, 0x80, 700, 0, 0, 0, 700},
    {"timed at 499 ms, delivered at 500: the last tick of the double click", L, 0, 1097, 1, 2, 0,
     1098},
    {"left press", L, 0x80, 1200, 0, 0, 0, 1200},
    {"timed at 500 ms, delivered at 501: a single click", L, 0, 1597, 1, 2, 4, 1599},
    {"right press", R, 0x80, 1700, 0, 0, 0, 1700},
    {"the first right release", R, 0, 1800, 0, 0, 0, 1800},
    {"right press", R, 0x80, 1900, 0, 0, 0, 1900},
    {"right timed at 499 ms, delivered at 500", R, 0, 2298, 1, 2, 0, 2299},
    {"right press", R, 0x80, 2400, 0, 0, 0, 2400},
    {"right timed at 501 ms after the clock ran", R, 0, 2790, 10, 1, 0, 2800},
    {"right press", R, 0x80, 2900, 0, 0, 0, 2900},
    {"right timed at 2^32 - 1 ms, delivered 1 ms after the last: the last tick", R, 0, 2800u - 3u,
     2, 2, 0, 2800},
    {"a wait after the wrap", 0, 0, 3000, 0, 0, 0, 3000},
    {"left press", L, 0x80, 3100, 0, 0, 0, 3100},
    {"left release", L, 0, 3200, 0, 0, 0, 3200},
    {"left press", L, 0x80, 3300, 0, 0, 0, 3300},
    {"left timed at 2^32 - 1 ms, delivered 1 ms after the last: the last tick, not the "
     "right's earlier one",
     L, 0, 3200u - 3u, 2, 2, 0, 3200},
};

TEST(RecorderTicksTest, EachPollIsWrittenWithTheTickThatDecidesAsTheModuleDid) {
    const std::string path = sessionPath("ticks.session");
    std::vector<Event> live;
    {
        freshDesktop();
        RecordingHost host(path);
        for (const Poll& poll : kPolls) {
            if (poll.button)
                zorsim::setVirtualKey(poll.button, poll.byte);
            zorsim::setTickCount(poll.at);
            zorsim::advanceTicksOnRead(poll.running, poll.reads);
            host.device.GainKeyBoardState();
            host.device.DealMouse();
            zorsim::advanceTicks(poll.beforeRecord);
            EXPECT_TRUE(host.recorder.Record());
        }
        EXPECT_TRUE(host.recorder.Close());
        live = host.sink.events;
    }
    const std::vector<zorreplay::SessionState> polls = sessionPolls(path);
    ASSERT_EQ(polls.size(), std::size(kPolls));
    for (std::size_t p = 0; p < polls.size(); ++p)
        EXPECT_EQ(polls[p].tick, kPolls[p].written) << "poll " << p + 1 << ": " << kPolls[p].what;
    EXPECT_EQ(replayedEvents(path, kDoubleClick), live);
}

// A release timed by the tick count after releases a message-fed manager's transitions
// brought, which are timed by their messages: the recording times it against theirs. Here the
// module reads 499 ms after the last transition's release, a double click, and the clock
// has run on to 500 ms when the release is delivered.
TEST(RecorderTicksTest, ATickTimedReleaseIsTimedAgainstTheTransitionsBeforeIt) {
    const std::string path = sessionPath("after-messages.session");
    std::vector<Event> live;
    {
        freshDesktop();
        RecordingHost host(path);
        const HWND window = host.device.GetWnd();
        const auto frameAt = [&](DWORD tick) {
            zorsim::setTickCount(tick);
            host.frame();
        };
        {
            const FeedingWindowProcedure feeding(host.keys);
            frameAt(1000);
            const struct {
                UINT msg;
                DWORD time;
            } clicks[] = {{WM_LBUTTONDOWN, 1010},
                          {WM_LBUTTONUP, 1020},
                          {WM_LBUTTONDOWN, 1200},
                          {WM_LBUTTONUP, 1300}};
            for (const auto& click : clicks)
                zorsim::sendMessage(window, click.msg, 0, 0, click.time, POINT{0, 0});
            frameAt(1400);
        } // the mode ends: the thread's state drives the buttons again
        zorsim::setVirtualKey(VK_LBUTTON, 0x80);
        frameAt(1500);
        zorsim::setVirtualKey(VK_LBUTTON, 0);
        zorsim::advanceTicksOnRead(1, 2);
        frameAt(1798);
        EXPECT_TRUE(host.recorder.Close());
        live = host.sink.events;
    }
    ASSERT_EQ(live.size(), 8u);
    EXPECT_EQ(live[4].code, IM_LBUTTONDBLCLK) << "the second transition's release, 280 ms after";
    EXPECT_EQ(live.back().code, IM_LBUTTONDBLCLK);
    EXPECT_EQ(replayedEvents(path, kDoubleClick), live);
}

// A host's sink that also holds the right button while the module delivers a left press:
// it sets the byte in the keyboard manager's array, so the module presses the right button
// in the same step; the manager's next Refresh presents the right button up again.
class RightWithLeftSink : public RecordingSink {
public:
    CKBManager* keys = nullptr; // the host's
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        RecordingSink::OnInputMessage(code, value, modifiers);
        if (code == IM_LBUTTONDOWN)
            keys->KeyState()[VK_RBUTTON] = 0x80;
    }
};

// In the message-fed mode, a release of the poll's own step after a transition's step: the
// module times it by the tick count, not by the transition's message, and the recording
// writes the poll with that tick. Here the right button's release comes 499 ms after the
// previous one, a double click, and Record reads the clock 21 ms later.
TEST(RecorderTicksTest, AReleaseOfThePollsOwnStepAfterATransitionIsTimedByTheTick) {
    const std::string path = sessionPath("own-step.session");
    std::vector<Event> live;
    {
        freshDesktop();
        RightWithLeftSink sink;
        RecordingHost host(path, &sink);
        sink.keys = &host.keys;
        const FeedingWindowProcedure feeding(host.keys);
        const auto frameAt = [&](DWORD tick, DWORD beforeRecord) {
            zorsim::setTickCount(tick);
            host.deal();
            zorsim::advanceTicks(beforeRecord);
            EXPECT_TRUE(host.recorder.Record());
        };
        zorsim::sendMessage(host.device.GetWnd(), WM_LBUTTONDOWN, 0, 0, 990, POINT{0, 0});
        frameAt(1000, 0); // the right press and release: the right button's clock starts
        zorsim::sendMessage(host.device.GetWnd(), WM_LBUTTONUP, 0, 0, 1100, POINT{0, 0});
        zorsim::sendMessage(host.device.GetWnd(), WM_LBUTTONDOWN, 0, 0, 1300, POINT{0, 0});
        frameAt(1499, 21);
        EXPECT_TRUE(host.recorder.Close());
        live = sink.events;
    }
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.back().code, IM_RBUTTONDBLCLK);
    EXPECT_EQ(replayedInto<RightWithLeftSink>(path), live);
}

// A host's sink that turns a shift-left press into a press of both buttons: it sets the right
// button in the keyboard manager's array while the left press is delivered, so the module
// sends the right press in the same poll, and takes it out again while that press is
// delivered. The next poll that reads both buttons up releases them both. The replay's host
// has the same sink, so its polls do the same.
class BothButtonsSink : public RecordingSink {
public:
    CKBManager* keys = nullptr; // the host's
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        RecordingSink::OnInputMessage(code, value, modifiers);
        if (code == IM_LBUTTONDOWN && (modifiers & IMF_SHIFT))
            keys->KeyState()[VK_RBUTTON] = 0x80;
        else if (code == IM_RBUTTONDOWN && (modifiers & IMF_SHIFT))
            keys->KeyState()[VK_RBUTTON] = 0;
    }
};

// Both buttons released in one poll while the clock moves on at every tick read: the module
// times the left release at t + 1 and the right one at t + 3, the recorder's reads at their
// deliveries give t + 2 and t + 4. The replay gives both the poll's one tick; the recorder
// writes the latest that decides both as the module did. The earlier releases of each
// button are at these offsets from t.
TEST(RecorderTicksTest, BothButtonsReleasedInOnePollReplayAsTheyHappened) {
    const DWORD t = 100000;
    const struct {
        const char* what;
        DWORD left, right; // ms before t
        bool leftDouble, rightDouble;
        DWORD written;
    } cases[] = {
        {"both single: the right's delivery", 5000, 4000, false, false, t + 4},
        {"the left double: its last tick", 498, 4000, true, false, t + 1},
        {"the right double: its last tick", 4000, 496, false, true, t + 3},
        {"both double: the left's last tick", 498, 496, true, true, t + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = sessionPath("both.session");
        std::vector<Event> live;
        {
            freshDesktop();
            BothButtonsSink sink;
            RecordingHost host(path, &sink);
            sink.keys = &host.keys;
            const auto poll = [&](DWORD at, BYTE vk, BYTE byte) {
                zorsim::setTickCount(at);
                zorsim::setVirtualKey(vk, byte);
                host.frame();
            };
            const bool leftFirst = c.left > c.right;
            for (const BYTE vk : {leftFirst ? L : R, leftFirst ? R : L}) {
                const DWORD release = t - (vk == L ? c.left : c.right);
                poll(release - 1, vk, 0x80);
                poll(release, vk, 0);
            }
            zorsim::setVirtualKey(VK_SHIFT, 0x80);
            poll(t - 10, L, 0x80);
            zorsim::advanceTicksOnRead(1, 4);
            poll(t, L, 0);
            EXPECT_TRUE(host.recorder.Close());
            live = sink.events;
        }
        const std::vector<Event> release(live.end() - 2 - c.leftDouble - c.rightDouble, live.end());
        std::vector<Event> expected = {{IM_LBUTTONUP, 0, IMF_SHIFT}};
        if (c.leftDouble)
            expected.push_back({IM_LBUTTONDBLCLK, 0, IMF_SHIFT});
        expected.push_back({IM_RBUTTONUP, 0, IMF_SHIFT});
        if (c.rightDouble)
            expected.push_back({IM_RBUTTONDBLCLK, 0, IMF_SHIFT});
        EXPECT_EQ(release, expected) << "the live release poll";
        EXPECT_EQ(sessionPolls(path).back().tick, c.written);

        EXPECT_EQ(replayedInto<BothButtonsSink>(path), live);
    }
}

} // namespace
