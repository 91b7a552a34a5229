// The replay library's session: replays that do not depend on what ran before in the process,
// and problems found after open reported as values.
#include "ReplayHost.h"

#include <ZORDll/replay/ZORReplay.h>

#include <fstream>
#include <string>

namespace {

std::string writeSession(const char* name, const std::string& text) {
    const std::string path = sessionPath(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

const std::vector<Event> kClick = {{IM_LBUTTONDOWN, 0, IMF_LBUTTON}, {IM_LBUTTONUP, 0, 0}};

// The module times a release against the last one in the process; a session's first release
// is a single click however soon after the previous session's last one it comes.
TEST(ReplayTest, ASessionReplaysAloneAfterAnother) {
    const std::string early =
        writeSession("early.session", "tick 1000\ndown lbutton\npoll\nup lbutton\npoll\n");
    const std::string late =
        writeSession("late.session", "tick 1200\ndown lbutton\npoll\nup lbutton\npoll\n");
    for (const std::string& path : {early, late, late}) {
        zorreplay::Session session;
        ASSERT_TRUE(session.open(path));
        ReplayHost replay;
        ASSERT_TRUE(replay.init(session.window()));
        EXPECT_TRUE(session.run(replay.device));
        EXPECT_EQ(replay.sink.events, kClick) << path;
    }
}

// Left and right clicks, the first poll at tick `start`, the left release `release` ms later.
std::string clicks(std::uint32_t start, std::uint32_t release) {
    return "tick " + std::to_string(start) + "\ndown lbutton\npoll\nwait " +
           std::to_string(release) + "\nup lbutton\npoll\ndown rbutton\npoll\nup rbutton\npoll\n";
}

// As in a fresh process, the first release of each button in a session only starts its
// clock, whatever the double-click time (up to 2^32 - 1 ms) and the session's first tick,
// however soon after the session's start it comes, and although the session replayed just
// before released both buttons 1 ms earlier.
TEST(ReplayTest, TheFirstReleaseOfEachButtonIsASingleClick) {
    const unsigned int doubleClickTimes[] = {500, 0x7FFFFFFFu, 0x80000000u, 0x80000001u,
                                             0xFFFFFFFFu};
    const std::uint32_t starts[] = {0, 4294967200u};
    const std::uint32_t releases[] = {0, 1, 100, 499, 600}; // ms after the first poll
    const std::vector<Event> expected = {{IM_LBUTTONDOWN, 0, IMF_LBUTTON},
                                         {IM_LBUTTONUP, 0, 0},
                                         {IM_RBUTTONDOWN, 0, IMF_RBUTTON},
                                         {IM_RBUTTONUP, 0, 0}};
    for (const unsigned int doubleClick : doubleClickTimes)
        for (const std::uint32_t start : starts)
            for (const std::uint32_t release : releases) {
                const std::string before =
                    writeSession("before.session", clicks(start + release - 1, 0));
                const std::string path = writeSession("first.session", clicks(start, release));
                for (const std::string& session : {before, path}) {
                    zorreplay::Session replay;
                    ASSERT_TRUE(replay.open(session, doubleClick));
                    ReplayHost host;
                    ASSERT_TRUE(host.init(replay.window()));
                    EXPECT_TRUE(replay.run(host.device));
                    EXPECT_EQ(host.sink.events, expected)
                        << session << " with the double-click time " << doubleClick
                        << ", first tick " << start << ", release " << release
                        << " ms after the first poll";
                }
            }
}

TEST(ReplayTest, AFileChangedDuringTheReplayStopsItWithTheLine) {
    const std::string path = writeSession("changing.session", "down lbutton\npoll\npoll\n");
    zorreplay::Session session;
    EXPECT_FALSE(session.next()) << "nothing open";
    ASSERT_TRUE(session.open(path));
    ReplayHost replay;
    ASSERT_TRUE(replay.init(session.window()));
    ASSERT_TRUE(session.step(replay.device));
    EXPECT_EQ(session.line(), 2u);
    writeSession("changing.session", "down lbutton\npoll\npoll\njump\n");
    ASSERT_TRUE(session.step(replay.device));
    EXPECT_FALSE(session.step(replay.device));
    ASSERT_EQ(session.problems().size(), 1u);
    EXPECT_EQ(session.problems()[0].line, 4u);
    EXPECT_EQ(session.problems()[0].text(),
              path + ":4: expected a command (cursor, down, up, vk, key, wheel, wait, tick, poll, "
                     "press, release, hwheel, lose, endmode, extrabuttons, keymsg, char, "
                     "keyevents, textinput, vwheel, framefrommessages, mousemove, mouseleave), "
                     "got 'jump' (the file changed during the replay)");
}

// Counts the polls of the checking walk.
class PollCounter final : public zorreplay::SessionVisitor {
public:
    void poll(const zorreplay::SessionState&, std::uint64_t) override { ++polls; }
    std::uint64_t polls = 0;
};

// Once a line is wrong nothing is replayed, so the check stops making polls one by one, but
// it still finds every later mistake, the clock's among them, as a poll-by-poll walk would.
TEST(ReplayTest, AfterAMistakeTheCheckStillTimesThePollsItSkips) {
    const std::string path = writeSession("skipped.session", "poll\njump\npoll 2000000000 every 2\n"
                                                             "tick 3999999999\n");
    zorreplay::Session session;
    PollCounter counter;
    EXPECT_FALSE(session.open(path, 500, &counter));
    EXPECT_EQ(counter.polls, 1u) << "only the polls before the first mistake";
    ASSERT_EQ(session.problems().size(), 2u);
    EXPECT_EQ(session.problems()[0].line, 2u);
    EXPECT_EQ(session.problems()[1].text(),
              path + ":4: expected a tick of at least 4000000000, the current one (wait wraps "
                     "past 2^32), got 3999999999");
}

// What a check sees of each poll: its line and the tick, cursor and left button it reads.
struct PollLines : zorreplay::SessionVisitor {
    std::vector<std::vector<std::uint64_t>> polls; // line, tick, x, the left button's byte
    void poll(const zorreplay::SessionState& input, std::uint64_t line) override {
        polls.push_back({line, input.tick, static_cast<std::uint64_t>(input.x), input.vk[0x01]});
    }
};

// The check walks the polls only: the window's messages and the manager's setting between
// them are no polls and change none of their input.
TEST(ReplayTest, TheCheckSeesEveryPollAndNoMessage) {
    const std::string path =
        writeSession("walk.session", "tick 100\ncursor 5 6\npoll\npress lbutton 1 2 90\n"
                                     "extrabuttons on\nrelease lbutton 1 2 95\nhwheel 120 1 2 96\n"
                                     "lose 3 4 97\npoll\nwait 10\nendmode\nextrabuttons off\n"
                                     "down lbutton\npoll 2\n");
    zorreplay::Session session;
    PollLines check;
    ASSERT_TRUE(session.open(path, 500, &check));
    EXPECT_EQ(check.polls,
              (std::vector<std::vector<std::uint64_t>>{
                  {3, 100, 5, 0}, {9, 100, 5, 0}, {14, 110, 5, 0x80}, {14, 110, 5, 0x80}}));
}

} // namespace
