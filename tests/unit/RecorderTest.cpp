// The recorder on the simulated platform: what it writes replays, through the replay library,
// into exactly the events the live module sent, also when releases fall around the
// double-click time and the clock runs while a poll is in progress.
#include "ReplayHost.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr UINT kDoubleClick = 500;
constexpr BYTE kCapsLock = 0x14;

// A click whose release the module times `interval` ms after the previous release of the
// same button (0: the button's first). In the release poll the first `reads` tick reads
// (the module's, then the recorder's) each move the clock by `running` ms: with one, the
// clock ran between the start of the poll and the module's read; with two, it ticked again
// before the release was delivered.
struct Click {
    BYTE button;
    DWORD interval;
    DWORD running;
    int reads;
    bool doubleClick; // what the live module reports
};

bool isDoubleClick(const Event& e) {
    return e.code == IM_LBUTTONDBLCLK || e.code == IM_RBUTTONDBLCLK;
}

TEST(RecorderTest, ReleasesAroundTheDoubleClickTimeReplayAsTheyHappened) {
    // The first release of each button only starts its clock: a single click. A release
    // 2^32 - 1 ms after the previous one is a single click, but the clock running 2 ms on
    // makes the tick at its delivery 1 ms after it.
    const Click clicks[] = {
        {VK_LBUTTON, 0, 0, 0, false},           {VK_LBUTTON, 499, 3, 1, true},
        {VK_LBUTTON, 499, 0, 0, true},          {VK_LBUTTON, 500, 3, 1, false},
        {VK_LBUTTON, 501, 0, 0, false},         {VK_LBUTTON, 499, 1, 2, true},
        {VK_LBUTTON, 500, 0, 0, false},         {VK_LBUTTON, 499, 5, 1, true},
        {VK_LBUTTON, 4294967295u, 2, 2, false}, {VK_LBUTTON, 499, 0, 0, true},
        {VK_RBUTTON, 0, 0, 0, false},           {VK_RBUTTON, 501, 2, 1, false},
        {VK_RBUTTON, 499, 0, 0, true},          {VK_RBUTTON, 500, 1, 2, false},
        {VK_RBUTTON, 499, 0, 0, true},          {VK_RBUTTON, 499, 1, 2, true},
        {VK_RBUTTON, 499, 5, 1, true},          {VK_RBUTTON, 500, 3, 1, false},
        {VK_RBUTTON, 4294967295u, 2, 2, false}, {VK_RBUTTON, 499, 0, 0, true},
    };
    const std::string path = sessionPath("boundary.session");
    std::vector<Event> live;
    {
        zorsim::reset();
        zorsim::setDoubleClickTime(kDoubleClick);
        zorsim::setCursorPos(300, 200);
        RecordingHost host(path);
        DWORD lastRelease = 7000000; // of the button clicked last, as the module read it
        std::vector<bool> doubleClicks;
        for (const Click& click : clicks) {
            const DWORD release =
                click.interval ? lastRelease + click.interval : lastRelease + 2000;
            const DWORD pollStart = release - click.running;
            zorsim::setTickCount(pollStart - 40);
            zorsim::setVirtualKey(click.button, 0x80);
            host.frame();
            zorsim::setTickCount(pollStart);
            zorsim::setVirtualKey(click.button, 0);
            zorsim::advanceTicksOnRead(click.running, click.reads);
            const std::size_t before = host.sink.events.size();
            host.frame();
            doubleClicks.push_back(isDoubleClick(host.sink.events.back()));
            EXPECT_EQ(host.sink.events.size() - before, click.doubleClick ? 2u : 1u);
            lastRelease = release;
        }
        for (std::size_t i = 0; i < doubleClicks.size(); ++i)
            EXPECT_EQ(doubleClicks[i], clicks[i].doubleClick) << "live click " << i;
        EXPECT_EQ(host.recorder.Polls(), 2 * std::size(clicks));
        EXPECT_EQ(host.recorder.Events(), host.sink.events.size());
        EXPECT_TRUE(host.recorder.Close());
        live = host.sink.events;
    }
    EXPECT_EQ(replayedEvents(path, kDoubleClick), live);
}

// What one poll of the host saw besides the events: the cursor and one scan code's state.
struct Seen {
    LONG x, y;
    int keyA;
    bool operator==(const Seen& o) const { return x == o.x && y == o.y && keyA == o.keyA; }
};

TEST(RecorderTest, EveryKindOfInputReplays) {
    const std::string path = sessionPath("inputs.session");
    std::vector<Event> live;
    std::vector<Seen> liveSeen;
    {
        zorsim::reset();
        zorsim::setTickCount(4294967000u); // the recording wraps past 2^32
        RecordingHost host(path);
        const auto frame = [&](DWORD wait) {
            zorsim::advanceTicks(wait);
            host.frame();
            liveSeen.push_back({host.device.GetCursorPos()->x, host.device.GetCursorPos()->y,
                                host.device.IsDown(0x1E)});
        };
        frame(0);
        zorsim::setCursorPos(-20, 70000);
        frame(16);
        zorsim::setVirtualKey(VK_SHIFT, 0x80);
        zorsim::setVirtualKey(kCapsLock, 0x01); // toggled, not down
        zorsim::setScanKey(0x1E, true);
        zorsim::turnWheel(-240);
        frame(16);
        zorsim::setVirtualKey(VK_MBUTTON, 0x81);
        zorsim::setCursorPos(-10, 70020);
        frame(300);
        zorsim::setVirtualKey(VK_MBUTTON, 0);
        zorsim::setVirtualKey(VK_SHIFT, 0);
        zorsim::setScanKey(0x1E, false);
        frame(16);
        EXPECT_TRUE(host.recorder.Close());
        live = host.sink.events;
    }
    ASSERT_GE(live.size(), 6u);

    zorreplay::Session session;
    ASSERT_TRUE(session.open(path, kDoubleClick));
    ReplayHost host;
    ASSERT_TRUE(host.init(session.window()));
    ZORInputDevice& device = host.device;
    std::vector<Seen> seen;
    while (session.step([&] {
        device.GainKeyBoardState();
        device.DealMouse();
        seen.push_back({device.GetCursorPos()->x, device.GetCursorPos()->y, device.IsDown(0x1E)});
    })) {
    }
    EXPECT_TRUE(session.problems().empty());
    EXPECT_EQ(host.sink.events, live);
    EXPECT_EQ(seen, liveSeen);
    EXPECT_EQ(host.keys.KeyState()[kCapsLock], 0x01);
}

// A host feeding its keyboard manager the window's messages: random presses, releases,
// double-click messages, wheel turns and losses of the input of every button, with the
// modifier keys changing, the cursor and the window moving, messages older than the poll
// before them, and polls up to 200 ms apart. The recording replays every transition
// where and when it happened, at the poll that delivered it.
TEST(RecorderTest, AMessageFedRecordingReplaysToTheSameEvents) {
    for (const bool extraButtons : {false, true}) {
        SCOPED_TRACE(extraButtons ? "with the extra buttons" : "without the extra buttons");
        const std::string path = sessionPath(extraButtons ? "extra.session" : "fed.session");
        std::vector<Event> live;
        PollEvents livePolls;
        std::mt19937 random(1219);
        const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
        {
            zorsim::reset();
            zorsim::setTickCount(4294960000u); // the messages' times wrap past 2^32
            RecordingHost host(path, nullptr, extraButtons);
            const FeedingWindowProcedure feeding(host.keys);
            const HWND window = host.device.GetWnd();
            const struct {
                UINT down, up, doubleClick;
                WPARAM wParam;
            } buttons[] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0},
                           {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0},
                           {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0},
                           {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, WPARAM{1} << 16},
                           {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, WPARAM{2} << 16}};
            const BYTE modifiers[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
            const UINT losses[] = {WM_KILLFOCUS, WM_ACTIVATEAPP, WM_CAPTURECHANGED};
            DWORD messageTime = GetTickCount();
            const auto send = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                // Never earlier than the message before; up to 40 ms before the tick now.
                const DWORD now = GetTickCount() - below(40);
                messageTime = DWORD(now - messageTime) < 0x80000000u ? now : messageTime;
                zorsim::sendMessage(window, msg, wParam, lParam, messageTime,
                                    POINT{static_cast<LONG>(below(800)) - 100, 300});
            };
            // Each draw in a statement of its own: the order of a call's arguments is the
            // compiler's, and the session must be the same with every compiler.
            const auto place = [&] {
                const LPARAM y = below(500);
                return static_cast<LPARAM>((y << 16) | below(700));
            };
            for (int step = 0; step < 1500; ++step) {
                zorsim::advanceTicks(below(20));
                switch (below(10)) {
                case 0:
                case 1:
                case 2: {
                    const auto& button = buttons[below(extraButtons ? 5 : 3)];
                    const UINT kinds[] = {button.down, button.up, button.doubleClick};
                    const LPARAM at = place();
                    send(kinds[below(3)], button.wParam, at);
                    break;
                }
                case 3: {
                    const BYTE value = below(2) ? 0x80 : 0;
                    zorsim::setVirtualKey(modifiers[below(3)], value);
                    break;
                }
                case 4: {
                    const LONG y = static_cast<LONG>(below(900));
                    zorsim::setCursorPos(static_cast<LONG>(below(1200)), y);
                    break;
                }
                case 5: {
                    const LONG top = static_cast<LONG>(below(200));
                    zorsim::setClientOrigin(window, static_cast<LONG>(below(300)), top);
                    break;
                }
                case 6: {
                    const LPARAM at = place();
                    send(WM_MOUSEHWHEEL, WPARAM(below(2) ? 120 : 0xFF88) << 16, at);
                    break;
                }
                case 7:
                    if (below(4) == 0)
                        send(losses[below(3)], 0, 12345);
                    break;
                default:
                    zorsim::advanceTicks(below(200));
                    host.frame();
                }
            }
            EXPECT_TRUE(host.recorder.Close());
            live = host.sink.events;
            livePolls = host.polls;
        }
        const auto count = [&](unsigned code) {
            return std::count_if(live.begin(), live.end(),
                                 [code](const Event& e) { return e.code == code; });
        };
        EXPECT_GT(count(IM_LBUTTONDBLCLK) + count(IM_RBUTTONDBLCLK), 5);
        EXPECT_GT(count(IM_DRAGX), 3);
        EXPECT_EQ(count(IM_XBUTTON1DOWN) > 3, extraButtons);
        EXPECT_EQ(count(IM_HWHEEL) > 3, extraButtons);
        EXPECT_EQ(replayedPolls(path, kDoubleClick, extraButtons), livePolls);
    }
}

// The keyboard manager's bytes are written as they were, toggle bits included, and replay
// into the same bytes, not just the same down or up.
TEST(RecorderTest, KeyBytesReplayAsTheyWere) {
    const BYTE keys[] = {VK_MBUTTON, VK_SHIFT, kCapsLock, 0x41};
    const std::array<BYTE, 4> polls[] = {
        {0x80, 0x81, 0x01, 0x00}, {0x81, 0x80, 0x81, 0x10}, {0x00, 0x01, 0x80, 0xFF},
        {0x7F, 0x00, 0x00, 0x80}, {0x00, 0x00, 0x00, 0x00},
    };
    const std::string path = sessionPath("bytes.session");
    {
        zorsim::reset();
        RecordingHost host(path);
        for (const auto& bytes : polls) {
            for (std::size_t k = 0; k < std::size(keys); ++k)
                zorsim::setVirtualKey(keys[k], bytes[k]);
            zorsim::advanceTicks(16);
            host.frame();
        }
        EXPECT_TRUE(host.recorder.Close());
    }
    const std::vector<zorreplay::SessionState> replayed = sessionPolls(path);
    ASSERT_EQ(replayed.size(), std::size(polls));
    for (std::size_t p = 0; p < replayed.size(); ++p)
        for (std::size_t k = 0; k < std::size(keys); ++k)
            EXPECT_EQ(int(replayed[p].vk[keys[k]]), int(polls[p][k]))
                << "poll " << p + 1 << ", key 0x" << std::hex << int(keys[k]);
}

// The lines of each poll of a recording, without its header and its "poll" lines, sorted:
// the order of a poll's lines is the recorder's own.
std::vector<std::vector<std::string>> linesOfPolls(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::vector<std::string>> polls(1);
    for (std::string line; std::getline(in, line);) {
        if (line == "poll") {
            std::sort(polls.back().begin(), polls.back().end());
            polls.emplace_back();
        } else if (line.compare(0, 1, "#") != 0) {
            polls.back().push_back(line);
        }
    }
    EXPECT_TRUE(polls.back().empty()) << "lines after the last poll";
    polls.pop_back();
    return polls;
}

// One poll: what changes before it and the lines the recorder writes for it.
struct Change {
    const char* what;
    void (*change)();
    std::vector<std::string> lines; // sorted
};

// A poll writes what changed since the previous one, and nothing that did not: the first and
// the last virtual key and scan code, each axis of the cursor, the clock and the wheel.
TEST(RecorderTest, EachPollWritesWhatChangedAndNothingElse) {
    const Change polls[] = {
        {"the first poll: the tick and the cursor",
         [] { zorsim::setCursorPos(300, 200); },
         {"cursor 300 200", "tick 5000"}},
        {"nothing changed, the clock included", [] {}, {}},
        {"the clock only", [] { zorsim::advanceTicks(16); }, {"wait 16"}},
        {"the highest virtual key down", [] { zorsim::setVirtualKey(0xFF, 0x80); }, {"down 0xFF"}},
        {"the highest virtual key still down", [] {}, {}},
        {"the cursor moved along x", [] { zorsim::setCursorPos(301, 200); }, {"cursor 301 200"}},
        {"the cursor where it was", [] {}, {}},
        {"the cursor moved along y", [] { zorsim::setCursorPos(301, 199); }, {"cursor 301 199"}},
        {"the lowest virtual key and the highest scan code",
         [] {
             zorsim::setVirtualKey(0x01, 0x80);
             zorsim::setScanKey(0xFF, true);
         },
         {"down 0x01", "key down 0xFF"}},
        {"the lowest scan code and a toggle bit of the highest virtual key",
         [] {
             zorsim::setScanKey(0x01, true);
             zorsim::setVirtualKey(0xFF, 0x81);
         },
         {"key down 0x01", "vk 0xFF 0x81"}},
        {"the keys as they were", [] {}, {}},
        {"a wheel turn", [] { zorsim::turnWheel(120); }, {"wheel 120"}},
        {"after the wheel turn", [] {}, {}},
        {"every key up",
         [] {
             zorsim::setVirtualKey(0x01, 0);
             zorsim::setVirtualKey(0xFF, 0);
             zorsim::setScanKey(0x01, false);
             zorsim::setScanKey(0xFF, false);
         },
         {"key up 0x01", "key up 0xFF", "up 0x01", "up 0xFF"}},
        {"every key still up", [] {}, {}},
    };
    const std::string path = sessionPath("changes.session");
    {
        zorsim::reset();
        zorsim::setTickCount(5000);
        RecordingHost host(path);
        for (const Change& poll : polls) {
            poll.change();
            host.frame();
        }
        EXPECT_TRUE(host.recorder.Close());
    }
    const std::vector<std::vector<std::string>> written = linesOfPolls(path);
    ASSERT_EQ(written.size(), std::size(polls));
    for (std::size_t p = 0; p < written.size(); ++p)
        EXPECT_EQ(written[p], polls[p].lines) << "poll " << p + 1 << ": " << polls[p].what;
}

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A recording is open from Open until Close ends it, or an Open that fails, which closes it
// first; after that nothing more is recorded.
TEST(RecorderTest, IsOpenFromOpenUntilTheRecordingEnds) {
    const struct {
        const char* how;
        bool (*end)(ZORRecorder& recorder, const ZORInputDevice& device);
    } ends[] = {
        {"Close", [](ZORRecorder& r, const ZORInputDevice&) { return r.Close(); }},
        {"an Open without a path",
         [](ZORRecorder& r, const ZORInputDevice& d) { return !r.Open(nullptr, &d, nullptr); }},
        {"an Open of a file that cannot be made",
         [](ZORRecorder& r, const ZORInputDevice& d) {
             return !r.Open("/no-such-directory/x.session", &d, nullptr);
         }},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.how);
        const std::string path = sessionPath("ended.session");
        {
            zorsim::reset();
            RecordingHost host(path);
            EXPECT_TRUE(host.recorder.IsOpen());
            host.frame();
            host.frame();
            EXPECT_TRUE(end.end(host.recorder, host.device));
            EXPECT_FALSE(host.recorder.IsOpen());
            EXPECT_FALSE(host.recorder.Record()) << "nothing open";
            EXPECT_EQ(contents(path).find('\0'), std::string::npos) << "the file cut to the text";
        }
        EXPECT_EQ(sessionPolls(path).size(), 2u);
    }
}

TEST(RecorderTest, FailuresAreReported) {
    zorsim::reset();
    RecordingHost host(sessionPath("first.session"));
    ZORRecorder recorder;
    EXPECT_FALSE(recorder.Record()) << "nothing open";
    EXPECT_FALSE(recorder.Open("/no-such-directory/x.session", &host.device, &host.keys));
    EXPECT_EQ(recorder.Error(), ENOENT);
    EXPECT_FALSE(recorder.IsOpen());
    EXPECT_FALSE(recorder.Open(nullptr, &host.device, &host.keys));
    EXPECT_EQ(recorder.Error(), EINVAL);
    EXPECT_FALSE(recorder.Open(sessionPath("second.session").c_str(), nullptr, &host.keys));
    EXPECT_EQ(recorder.Error(), EINVAL);
}

} // namespace
