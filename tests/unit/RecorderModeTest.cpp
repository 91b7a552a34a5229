// The recorder of a keyboard manager in the message-fed mode: each transition is written with
// the poll that takes it, so a recording replays poll by poll to the live events whatever
// reaches the window between DealMouse and Record, with clicks that waited at Open, and across
// the end and the restart of the mode; and following the manager takes none of its places.
#include "ReplayHost.h"

#include <ZORDll/sim/ZORSimModule.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr UINT kDoubleClick = kRecordingDoubleClick;

const WPARAM kX1 = WPARAM{XBUTTON1} << 16, kX2 = WPARAM{XBUTTON2} << 16;

class RecorderModeTest : public RecorderFixture {
protected:
    // A message to the host's window at client (x, y), its time the tick count now.
    static void send(const RecordingHost& host, UINT msg, WPARAM wParam = 0, int x = 40,
                     int y = 30) {
        zorsim::advanceTicks(7);
        const LPARAM at = static_cast<LPARAM>(y << 16 | x);
        zorsim::sendMessage(host.device.GetWnd(), msg, wParam, at, GetTickCount(),
                            POINT{x + 100, y + 100});
    }
};

// The codes of a poll's button events, without its moves.
std::vector<unsigned> buttonCodes(const std::vector<Event>& poll) {
    std::vector<unsigned> out;
    for (const Event& e : poll)
        if (e.code != IM_MOUSEMOVE)
            out.push_back(e.code);
    return out;
}

std::size_t codes(const PollEvents& polls, unsigned code) {
    std::size_t n = 0;
    for (const std::vector<Event>& poll : polls)
        for (const Event& e : poll)
            n += e.code == code;
    return n;
}

// The messages a host's own handling brings between DealMouse and Record (a dialog taking
// the focus, a click the host pumps), and those before DealMouse, each replayed with the
// poll whose DealMouse delivered it, not the one before.
TEST_F(RecorderModeTest, MessagesBetweenDealMouseAndRecordReplayWithThePollThatTakesThem) {
    const std::string path = sessionPath("between.session");
    PollEvents live;
    {
        RecordingHost host(path);
        const FeedingWindowProcedure feeding(host.keys);
        host.frame();
        const struct {
            std::vector<UINT> before, between; // DealMouse
        } polls[] = {
            {{}, {WM_LBUTTONDOWN, WM_LBUTTONUP}},
            {{WM_RBUTTONDOWN}, {WM_KILLFOCUS, WM_LBUTTONDOWN}},
            {{}, {WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP}},
            {{WM_LBUTTONDOWN}, {}},
            {{WM_LBUTTONUP}, {}},
            {{}, {}},
        };
        int x = 10;
        for (const auto& poll : polls) {
            zorsim::advanceTicks(30);
            for (const UINT msg : poll.before)
                send(host, msg, 0, x += 9);
            host.deal();
            for (const UINT msg : poll.between)
                send(host, msg, 0, x += 9);
            EXPECT_TRUE(host.recorder.Record());
        }
        EXPECT_TRUE(host.recorder.Close());
        live = host.polls;
    }
    ASSERT_EQ(live.size(), 7u);
    EXPECT_TRUE(buttonCodes(live[1]).empty()) << "a click between two calls is the next poll's";
    EXPECT_EQ(buttonCodes(live[2]),
              (std::vector<unsigned>{IM_LBUTTONDOWN, IM_LBUTTONUP, IM_RBUTTONDOWN}));
    EXPECT_EQ(replayedPolls(path, kDoubleClick), live);
}

// Clicks the window received before the recording began are delivered by its first poll,
// and so are in the file.
TEST_F(RecorderModeTest, ClicksWaitingAtOpenAreRecordedWithThePollThatTakesThem) {
    const std::string path = sessionPath("waiting.session");
    PollEvents live;
    {
        RecordingHost host(sessionPath("before.session"));
        const FeedingWindowProcedure feeding(host.keys);
        host.frame();
        for (const UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP})
            send(host, msg);
        ASSERT_TRUE(host.recorder.Open(path.c_str(), &host.device, &host.keys));
        host.polls.clear();
        zorsim::advanceTicks(30);
        host.frame();
        send(host, WM_LBUTTONDOWN);
        zorsim::advanceTicks(30);
        host.frame();
        EXPECT_TRUE(host.recorder.Close());
        live = host.polls;
    }
    ASSERT_EQ(live.size(), 2u);
    EXPECT_EQ(buttonCodes(live[0]),
              (std::vector<unsigned>{IM_LBUTTONDOWN, IM_LBUTTONUP, IM_RBUTTONDOWN, IM_RBUTTONUP}));
    EXPECT_EQ(replayedPolls(path, kDoubleClick), live);
}

// The mode ended (by the host between DealMouse and Record, and by the window's destruction
// between two polls), polled clicks in between, the mode started again with the extra
// buttons asked for again (also before any poll saw the mode end), and once without them:
// each mode is recorded, with each change of the setting, and replays poll by poll.
TEST_F(RecorderModeTest, AModeEndedAndStartedAgainIsRecordedWithItsExtraButtons) {
    const std::string path = sessionPath("modes.session");
    PollEvents live;
    {
        RecordingHost host(path, nullptr, true);
        const FeedingWindowProcedure feeding(host.keys);
        const auto extraClicks = [&](WPARAM which) {
            send(host, WM_XBUTTONDOWN, which);
            send(host, WM_XBUTTONUP, which);
            send(host, WM_MOUSEHWHEEL, WPARAM{120} << 16);
            send(host, WM_LBUTTONDOWN);
            send(host, WM_LBUTTONUP);
        };
        const auto polledClick = [&] {
            for (const BYTE byte : {0x80, 0x00}) {
                zorsim::setVirtualKey(VK_LBUTTON, byte);
                zorsim::advanceTicks(40);
                host.frame();
            }
        };
        extraClicks(kX1);
        host.frame();
        send(host, WM_RBUTTONDOWN);
        host.deal();
        host.keys.EndWindowMessageMode();
        EXPECT_TRUE(host.recorder.Record());
        polledClick();
        ASSERT_TRUE(host.keys.SetExtraButtons(true));
        extraClicks(kX2);
        host.frame();
        send(host, WM_NCDESTROY);
        ASSERT_TRUE(host.keys.SetExtraButtons(true));
        extraClicks(kX1);
        host.frame();
        send(host, WM_NCDESTROY);
        polledClick();
        extraClicks(kX2); // the extra buttons not asked for this time
        host.frame();
        EXPECT_TRUE(host.recorder.Close());
        live = host.polls;
    }
    EXPECT_EQ(codes(live, IM_XBUTTON1DOWN), 2u);
    EXPECT_EQ(codes(live, IM_XBUTTON2UP), 1u);
    EXPECT_EQ(codes(live, IM_HWHEEL), 3u);
    EXPECT_EQ(codes(live, IM_LBUTTONDOWN), 6u);
    EXPECT_EQ(replayedPolls(path, kDoubleClick, true), live);
    std::vector<std::string> said;
    for (const std::string& line : fileLines(path))
        if (line == "endmode" || line.compare(0, 12, "extrabuttons") == 0)
            said.push_back(line);
    EXPECT_EQ(said,
              (std::vector<std::string>{"endmode", "extrabuttons off", "extrabuttons on", "endmode",
                                        "extrabuttons on", "endmode", "extrabuttons off"}));
}

// Past the bound a transition merged from several messages is written as the lines that give
// it again, which the replay's queue, as full, merges back: a press with a release, a loss of
// both buttons, both released with another held, both released at a position beyond 16 bits,
// which no loss can have, and horizontal turns adding up past what one message carries.
TEST_F(RecorderModeTest, TransitionsMergedPastTheBoundReplayAsTheManagerKeptThem) {
    const std::string path = sessionPath("merged.session");
    const struct {
        const char* what;
        LONG originX;
        std::vector<UINT> before, merged; // the first ones fill the queue but for one place
        int turn = 0;                     // of three horizontal turns merged after them
    } floods[] = {
        {"a release and two presses",
         0,
         {WM_RBUTTONDOWN},
         {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONUP}},
        {"both released and nothing held",
         0,
         {WM_LBUTTONDOWN, WM_RBUTTONDOWN},
         {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONUP, WM_RBUTTONUP}},
        {"both released, the middle button held",
         0,
         {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN},
         {WM_LBUTTONUP, WM_RBUTTONUP}},
        {"both released far away",
         70000,
         {WM_LBUTTONDOWN, WM_RBUTTONDOWN},
         {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONUP, WM_RBUTTONUP}},
        {"turns to the right past what one message carries", 0, {}, {}, 30000},
        {"turns to the left past what one message carries", 0, {}, {WM_MBUTTONDOWN}, -30000},
    };
    PollEvents live;
    unsigned long dropped = 0;
    {
        RecordingHost host(path, nullptr, true);
        const FeedingWindowProcedure feeding(host.keys);
        host.frame();
        for (const auto& flood : floods) {
            SCOPED_TRACE(flood.what);
            zorsim::setClientOrigin(host.device.GetWnd(), flood.originX, 0);
            for (const UINT msg : flood.before)
                send(host, msg);
            for (int i = 0; i < CKB_TRANSITION_CAPACITY &&
                            host.keys.WaitingTransitions() < CKB_TRANSITION_CAPACITY - 1;
                 ++i) {
                send(host, WM_XBUTTONDOWN, kX1);
                send(host, WM_XBUTTONUP, kX1);
            }
            for (const UINT msg : flood.merged)
                send(host, msg);
            for (int i = 0; flood.turn && i < 3; ++i)
                send(host, WM_MOUSEHWHEEL, static_cast<WPARAM>(flood.turn & 0xFFFF) << 16);
            ASSERT_EQ(host.keys.WaitingTransitions(), CKB_TRANSITION_CAPACITY);
            host.frame();
        }
        dropped = host.keys.DroppedTransitions();
        EXPECT_TRUE(host.recorder.Close());
        live = host.polls;
    }
    EXPECT_GT(dropped, 0u);
    EXPECT_EQ(replayedPolls(path, kDoubleClick, true), live);
}

// The header's replay command names the extra buttons when the manager reports them at Open.
TEST_F(RecorderModeTest, TheHeaderNamesTheExtraButtonsAskedForBeforeOpen) {
    for (const bool extraButtons : {false, true}) {
        const std::string path = sessionPath(extraButtons ? "extra.session" : "plain.session");
        {
            RecordingHost host(path, nullptr, extraButtons);
            host.frame();
            EXPECT_TRUE(host.recorder.Close());
        }
        const std::vector<std::string> written = fileLines(path);
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(written[1], std::string("#   zorreplay --precision 2 --double-click 500") +
                                  (extraButtons ? " --extra-buttons" : "") + " FILE");
    }
}

// A recorded manager that is never fed a message leaves all eight places to others.
TEST_F(RecorderModeTest, RecordingTakesNoPlaceOfTheMode) {
    RecordingHost host(sessionPath("places.session"));
    host.frame();
    CKBManager managers[8];
    for (CKBManager& manager : managers) {
        manager.OnWindowMessage(host.device.GetWnd(), WM_LBUTTONDOWN, 0, 0);
        EXPECT_TRUE(manager.IsWindowMessageMode());
    }
    for (CKBManager& manager : managers)
        manager.EndWindowMessageMode();
}

// After Close the recorder is not told the manager's transitions: a recording it opens next
// without the manager has none of them. A second recorder of the manager takes over its
// following, and the first one's Close does not end the second's.
TEST_F(RecorderModeTest, CloseStopsFollowingTheManagerAndOnlyItsOwnFollowing) {
    const std::string first = sessionPath("first.session"), unfed = sessionPath("unfed.session");
    const std::string second = sessionPath("second.session");
    const auto click = [](RecordingHost& host) {
        send(host, WM_LBUTTONDOWN);
        send(host, WM_LBUTTONUP);
        host.deal();
    };
    RecordingHost host(first);
    const FeedingWindowProcedure feeding(host.keys);
    EXPECT_TRUE(host.recorder.Close());
    ASSERT_TRUE(host.recorder.Open(unfed.c_str(), &host.device, nullptr));
    click(host);
    EXPECT_TRUE(host.recorder.Record());
    ASSERT_TRUE(host.recorder.Open(first.c_str(), &host.device, &host.keys));
    ZORRecorder other;
    ASSERT_TRUE(other.Open(second.c_str(), &host.device, &host.keys));
    EXPECT_TRUE(host.recorder.Close());
    click(host);
    EXPECT_TRUE(other.Record());
    EXPECT_TRUE(other.Close());
    const auto presses = [](const std::string& path) {
        std::size_t n = 0;
        for (const std::string& line : fileLines(path))
            n += line.compare(0, 6, "press ") == 0;
        return n;
    };
    EXPECT_EQ(presses(unfed), 0u);
    EXPECT_EQ(presses(first), 0u);
    EXPECT_EQ(presses(second), 1u);
}

// The lines keep the order of what happened: a mode ended after DealMouse, then a transition
// of the next mode that the host takes itself before Record, reads "endmode" before the
// transition's "press", both before the poll.
TEST_F(RecorderModeTest, AnEndAfterDealMouseIsWrittenBeforeTheNextModesTransitions) {
    const std::string path = sessionPath("order.session");
    {
        RecordingHost host(path);
        const FeedingWindowProcedure feeding(host.keys);
        send(host, WM_LBUTTONDOWN);
        host.deal();
        host.keys.EndWindowMessageMode();
        send(host, WM_RBUTTONDOWN);
        EXPECT_TRUE(host.keys.NextTransition(nullptr));
        EXPECT_TRUE(host.recorder.Record());
        EXPECT_TRUE(host.recorder.Close());
    }
    std::vector<std::string> said;
    for (const std::string& line : fileLines(path))
        if (line == "endmode" || line == "poll" || line.compare(0, 6, "press ") == 0)
            said.push_back(line.substr(0, 13));
    EXPECT_EQ(said,
              (std::vector<std::string>{"press lbutton", "endmode", "press rbutton", "poll"}));
}

} // namespace
