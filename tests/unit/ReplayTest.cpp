// The replay library's session: replays that do not depend on what ran before in the process,
// and problems found after open reported as values.
#include "ReplayHost.h"

#include <ZORDll/replay/ZORReplay.h>

#include <fstream>
#include <string>

namespace {

std::string writeSession(const char* name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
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
              path + ":4: expected a command (cursor, down, up, vk, key, wheel, wait, tick, poll), "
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

} // namespace
