// A recording of polls made from the window's messages (CKBManager::SetFrameFromMessages):
// what each poll took is written (the setting, the vertical wheel's turns, where the cursor
// came from), so the recording replays poll by poll to the live events.
#include "ReplayHost.h"

#include <ZORDll/sim/ZORSimModule.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kDoubleClick = kRecordingDoubleClick;

class FrameRecordingTest : public RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        cursorTo(300, 200);
    }

    // A message to the host's window, stamped with the tick count and the cursor.
    static void send(const RecordingHost& host, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) {
        zorsim::advanceTicks(7);
        zorsim::sendMessage(host.device.GetWnd(), msg, wParam, lParam, ::GetTickCount(), s_cursor);
    }
    // The cursor, where GetCursorPos finds it and the messages are stamped with.
    static void cursorTo(LONG x, LONG y) {
        s_cursor = {x, y};
        zorsim::setCursorPos(x, y);
    }
    static POINT s_cursor;
    // The cursor moves to the screen's (x, y), over the client area at the screen's origin.
    static void move(const RecordingHost& host, LONG x, LONG y, UINT msg = WM_MOUSEMOVE) {
        cursorTo(x, y);
        send(host, msg, 0, static_cast<LPARAM>(y << 16 | x));
    }
    static void wheel(const RecordingHost& host, int turn) {
        send(host, WM_MOUSEWHEEL, static_cast<WPARAM>(turn & 0xFFFF) << 16);
    }
};

POINT FrameRecordingTest::s_cursor;

bool hasLine(const std::vector<std::string>& written, const std::string& line) {
    return std::find(written.begin(), written.end(), line) != written.end();
}

// A line that starts so, a message's line but for its time.
bool hasMessage(const std::vector<std::string>& written, const std::string& start) {
    return std::any_of(written.begin(), written.end(),
                       [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

using Step = std::function<void(RecordingHost&)>;

// Moves in and out of the window, a drag out of it, the wheel among the buttons, keys, the
// focus gone and back, messages between DealMouse and Record, the setting turned off and on
// and the mode ended and started again: each poll replays to the live events.
TEST_F(FrameRecordingTest, ARecordingOfFramesMadeFromTheMessagesReplaysPollByPoll) {
    const std::string path = sessionPath("frames.session");
    PollEvents live;
    std::size_t liveReads = 0, liveAsked = 0;
    {
        RecordingHost host(path);
        host.keys.SetFrameFromMessages(true);
        const FeedingWindowProcedure feeding(host.keys);
        const struct {
            Step before, between; // DealMouse
        } polls[] = {
            {[](auto& h) { move(h, 310, 210); }, nullptr},
            {[](auto& h) { move(h, 330, 230); }, [](auto& h) { move(h, 340, 240); }},
            {nullptr, nullptr},
            {nullptr, nullptr},
            {[](auto& h) { move(h, 350, 250, WM_LBUTTONDOWN); }, nullptr},
            {[](auto& h) {
                 cursorTo(900, 700);
                 send(h, WM_MOUSELEAVE);
             },
             nullptr},
            {[](auto& h) { move(h, 910, 710, WM_LBUTTONUP); }, nullptr},
            {[](auto&) { cursorTo(920, 720); }, nullptr},
            // A key with the cursor out of the window: the replay's window is told nothing
            // that has its manager copy the key state but the key's own lines.
            {[](auto& h) {
                 zorsim::setVirtualKey(VK_CONTROL, 0x80);
                 send(h, 0x0100, VK_CONTROL);
                 cursorTo(930, 730);
             },
             nullptr},
            {[](auto& h) {
                 zorsim::setVirtualKey(VK_CONTROL, 0);
                 send(h, 0x0101, VK_CONTROL);
                 cursorTo(940, 740);
             },
             nullptr},
            {[](auto& h) {
                 move(h, 360, 260);
                 zorsim::turnWheel(360); // DirectInput's count, which no poll here reads
                 wheel(h, 120);
                 move(h, 365, 265, WM_RBUTTONDOWN);
                 wheel(h, -240);
                 move(h, 365, 265, WM_RBUTTONUP);
             },
             [](auto& h) { wheel(h, 120); }},
            {[](auto& h) {
                 zorsim::setVirtualKey(VK_SHIFT, 0x80);
                 send(h, 0x0100, VK_SHIFT);
                 move(h, 370, 270, WM_LBUTTONDOWN);
             },
             [](auto& h) { move(h, 372, 272, WM_LBUTTONUP); }},
            {[](auto& h) {
                 zorsim::setVirtualKey(VK_SHIFT, 0);
                 send(h, 0x0101, VK_SHIFT);
                 move(h, 375, 275, WM_MBUTTONDOWN);
                 move(h, 375, 275, WM_RBUTTONDOWN);
                 send(h, WM_KILLFOCUS); // two buttons held: a loss of the input
                 cursorTo(800, 600);
             },
             nullptr},
            {[](auto& h) {
                 send(h, WM_SETFOCUS);
                 cursorTo(380, 280);
             },
             nullptr},
            {[](auto& h) { move(h, 390, 290); }, nullptr},
            {[](auto& h) {
                 wheel(h, 120);
                 zorsim::turnWheel(120);
                 h.keys.SetFrameFromMessages(false);
             },
             nullptr},
            {[](auto& h) {
                 zorsim::turnWheel(240);
                 move(h, 395, 295);
             },
             nullptr},
            {[](auto& h) {
                 h.keys.SetFrameFromMessages(true);
                 zorsim::turnWheel(120);
                 wheel(h, 120);
             },
             nullptr},
            {[](auto& h) { move(h, 400, 300); }, [](auto& h) { h.keys.EndWindowMessageMode(); }},
            {[](auto& h) {
                 h.keys.SetFrameFromMessages(true);
                 move(h, 410, 310);
             },
             nullptr},
            {[](auto& h) { move(h, 420, 320); }, nullptr},
        };
        for (const auto& poll : polls) {
            zorsim::advanceTicks(30);
            if (poll.before)
                poll.before(host);
            host.deal();
            if (poll.between)
                poll.between(host);
            EXPECT_TRUE(host.recorder.Record());
        }
        EXPECT_TRUE(host.recorder.Close());
        live = host.polls;
        liveReads = zorsim::calls(zorsim::Op::GetDeviceState, zorsim::Target::Mouse).size();
        liveAsked = zorsim::calls(zorsim::Op::GetCursorPos).size();
    }
    EXPECT_EQ(replayedPolls(path, kDoubleClick), live);
    EXPECT_EQ(zorsim::calls(zorsim::Op::GetDeviceState, zorsim::Target::Mouse).size(), liveReads)
        << "the replay's polls read the mouse where the live ones did";
    EXPECT_EQ(zorsim::calls(zorsim::Op::GetCursorPos).size(), liveAsked)
        << "and asked for the cursor where the live ones did";
    EXPECT_EQ(liveReads, 4u);
    const std::vector<std::string> written = fileLines(path);
    for (const char* line : {"framefrommessages on", "framefrommessages off", "mousemove 330 230",
                             "mouseleave", "wheel 240", "endmode"})
        EXPECT_TRUE(hasLine(written, line)) << line;
    EXPECT_EQ(std::count(written.begin(), written.end(), "framefrommessages on"), 3);
    EXPECT_FALSE(hasLine(written, "wheel 360")) << "no poll read DirectInput's turns then";
    EXPECT_FALSE(hasLine(written, "wheel 480")) << "nor sent them, read after";
    EXPECT_EQ(std::count(written.begin(), written.end(), "mousemove 340 240"), 1)
        << "said once, as long as it stays";
    EXPECT_EQ(std::count(written.begin(), written.end(), "mouseleave"), 3)
        << "not by the polls that find the setting on";
    for (const char* message : {"vwheel 120 360 260 ", "vwheel -240 365 265 ", "lose 375 275 "})
        EXPECT_TRUE(hasMessage(written, message)) << message;
}

// Vertical turns that add up past the bound beyond what one message carries are written as
// whole turns, which the replay's queue, as full, adds up again.
TEST_F(FrameRecordingTest, TurnsMergedPastTheBoundReplayAsTheManagerKeptThem) {
    const std::string path = sessionPath("merged.session");
    PollEvents live;
    {
        RecordingHost host(path);
        host.keys.SetFrameFromMessages(true);
        const FeedingWindowProcedure feeding(host.keys);
        move(host, 310, 210);
        host.frame();
        host.frame();
        for (const int turn : {30000, -30000}) {
            while (host.keys.WaitingTransitions() < CKB_TRANSITION_CAPACITY - 1) {
                move(host, 310, 210, WM_LBUTTONDOWN);
                move(host, 310, 210, WM_LBUTTONUP);
            }
            for (int i = 0; i < 3; ++i)
                wheel(host, turn);
            host.frame();
        }
        EXPECT_TRUE(host.recorder.Close());
        live = host.polls;
    }
    const std::vector<std::string> written = fileLines(path);
    EXPECT_TRUE(hasLine(written, "vwheel 32767 310 210 34364")) << "a whole turn first";
    EXPECT_EQ(replayedPolls(path, kDoubleClick), live);
}

} // namespace
