// The recorder of a keyboard manager's key events, characters and sticky keys: each key event
// and character is written with the poll that takes it, and the settings as they change, so
// that a recording replays poll by poll to the live events and scan codes.
#include "ReplayHost.h"

#include <ZORDll/sim/ZORSimModule.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr UINT kDoubleClick = kRecordingDoubleClick;

class RecorderKeysTest : public RecorderFixture {
protected:
    // A message to the host's window, its time the tick count now.
    static void send(const RecordingHost& host, UINT msg, WPARAM wParam, LPARAM lParam) {
        zorsim::advanceTicks(7);
        zorsim::sendMessage(host.device.GetWnd(), msg, wParam, lParam, GetTickCount(),
                            POINT{300, 200});
    }
    // A key's press or release: its virtual key and scan code.
    static void key(const RecordingHost& host, BYTE vk, unsigned scan, bool down) {
        send(host, down ? WM_KEYDOWN : WM_KEYUP, vk, zorsim::keyParam(scan, down));
    }
    static void tap(const RecordingHost& host, BYTE vk, unsigned scan) {
        key(host, vk, scan, true);
        key(host, vk, scan, false);
    }
    static void click(const RecordingHost& host) {
        send(host, WM_LBUTTONDOWN, 0, 30 << 16 | 40);
        send(host, WM_LBUTTONUP, 0, 30 << 16 | 40);
    }
};

std::string text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the device's scan codes read down at each poll of a replay, and its events.
struct Replayed {
    PollEvents polls;
    std::vector<std::vector<int>> down;
};

std::vector<int> downCodes(const ZORInputDevice& device) {
    std::vector<int> out;
    for (int code = 0; code < 256; ++code)
        if (device.IsDown(static_cast<unsigned char>(code)))
            out.push_back(code);
    return out;
}

Replayed replayWithScanCodes(const std::string& path) {
    Replayed out;
    out.polls = replayedPolls(path, kDoubleClick, false, [&](const ZORInputDevice& device) {
        out.down.push_back(downCodes(device));
    });
    return out;
}

// Key events, text and clicks, before DealMouse and between it and Record, with the settings
// switched on and off between the polls and the sticky keys' taps in the scan codes: the
// replay's events and scan codes are the live ones, poll by poll.
TEST_F(RecorderKeysTest, KeysTextAndTapsReplayPollByPoll) {
    const std::string path = sessionPath("keys.session");
    Replayed live;
    {
        RecordingHost host(path);
        const FeedingWindowProcedure feeding(host.keys);
        ASSERT_TRUE(host.keys.SetKeyEvents(true));
        ASSERT_TRUE(host.keys.SetStickyKeys(true));
        host.frame();
        const auto frame = [&](auto before, auto between) {
            zorsim::advanceTicks(30);
            before();
            host.device.GainKeyBoardState();
            live.down.push_back(downCodes(host.device));
            const std::size_t start = host.sink.events.size();
            host.device.DealMouse();
            live.polls.emplace_back(host.sink.events.begin() + static_cast<std::ptrdiff_t>(start),
                                    host.sink.events.end());
            between();
            EXPECT_TRUE(host.recorder.Record());
        };
        const auto none = [] {};
        frame([&] { tap(host, 'A', 0x1E); }, [&] { tap(host, VK_SPACE, 0x39); });
        frame(
            [&] {
                zorsim::setVirtualKey(VK_SHIFT, 0x80);
                key(host, VK_SHIFT, 0x2A, true);
                click(host);
                zorsim::setVirtualKey(VK_SHIFT, 0);
                key(host, VK_SHIFT, 0x2A, false);
                ASSERT_TRUE(host.keys.SetTextInput(true));
                send(host, WM_CHAR, 0xE9, 0);
                send(host, WM_CHAR, 0xD83D, 0);
                send(host, WM_CHAR, 0xDE00, 0);
            },
            [&] {
                send(host, WM_CHAR, 'z', 0);
                ASSERT_TRUE(host.keys.SetKeyEvents(false));
            });
        frame([&] { tap(host, 'B', 0x30); }, [&] { ASSERT_TRUE(host.keys.SetTextInput(false)); });
        frame(
            [&] {
                ASSERT_TRUE(host.keys.SetKeyEvents(true));
                key(host, VK_UP, 0x48 | 0x100, true);
                send(host, WM_KILLFOCUS, 0, 0);
            },
            none);
        frame(none, none);
        EXPECT_TRUE(host.recorder.Close());
    }
    ASSERT_EQ(live.polls.size(), 5u);
    EXPECT_EQ(std::count_if(live.polls[1].begin(), live.polls[1].end(),
                            [](const Event& e) { return e.code == IM_CHAR; }),
              2)
        << "the characters before DealMouse";
    EXPECT_EQ(live.down[0], (std::vector<int>{0x1E}));
    EXPECT_EQ(live.down[1], (std::vector<int>{0x2A, 0x39})) << "a tap between DealMouse and Record";
    EXPECT_EQ(live.down[2], (std::vector<int>{0x30})) << "a tap while key events were off";
    EXPECT_EQ(live.down[3], std::vector<int>{}) << "a key the focus loss let go is no tap";
    const Replayed replayed = replayWithScanCodes(path);
    ASSERT_EQ(replayed.polls.size(), 6u);
    EXPECT_EQ(PollEvents(replayed.polls.begin() + 1, replayed.polls.end()), live.polls);
    EXPECT_EQ(std::vector<std::vector<int>>(replayed.down.begin() + 1, replayed.down.end()),
              live.down);
}

// The lines a poll's key events and characters are written as, after the setting that keeps
// them and the modifier keys at them.
TEST_F(RecorderKeysTest, KeyEventsAndCharactersAreLinesOfTheirOwn) {
    const std::string path = sessionPath("lines.session");
    {
        RecordingHost host(path);
        const FeedingWindowProcedure feeding(host.keys);
        ASSERT_TRUE(host.keys.SetKeyEvents(true));
        host.frame();
        ASSERT_TRUE(host.keys.SetTextInput(true));
        zorsim::setTickCount(21000);
        zorsim::setVirtualKey(VK_CONTROL, 0x80);
        key(host, 'A', 0x1E, true);
        zorsim::setVirtualKey(VK_CONTROL, 0);
        send(host, WM_CHAR, 0x1F600, 0);
        send(host, WM_UNICHAR, 0x1F600, 0);
        host.keys.SetTextInput(false);
        host.frame();
        EXPECT_TRUE(host.recorder.Close());
    }
    const std::string file = text(path);
    EXPECT_NE(file.find("poll\n"
                        "keyevents on\n"
                        "down 0x11\n"
                        "keymsg down 0x1E 0x41 21007\n"
                        "textinput on\n"
                        "up 0x11\n"
                        "char 0xF600 21014\n"
                        "char 0x1F600 21021\n"),
              std::string::npos)
        << file;
    EXPECT_NE(file.find("poll\ntextinput off\n"), std::string::npos) << file;
}

} // namespace
