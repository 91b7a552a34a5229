// The recorder on the simulated platform: what it writes replays, through the replay library,
// into exactly the events the live module sent, also when releases fall around the
// double-click time and the clock runs while a poll is in progress.
#include "ReplayHost.h"

#include <array>
#include <cerrno>
#include <string>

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
