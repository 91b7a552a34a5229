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

} // namespace
