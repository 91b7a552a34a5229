// The paint program's test: a recorded session replays on Linux through the replay library,
// frame by frame, into the program's own sink and its own use of the input device.
#include "Paint.h"

#include <ZORDll/replay/ZORReplay.h>
#include <ZORDll/sim/ZORSim.h>

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kSessions = EXAMPLE_SESSIONS;

TEST(PaintTest, DrawsWhatTheSessionDoes) {
    zorreplay::Session session;
    ASSERT_TRUE(session.open(kSessions + "/paint.session")) << session.problems().front().text();
    Paint paint;
    ZORInputDevice input;
    ZORInputInit init = paint.inputSetup(session.window(), zorsim::instance());
    ASSERT_EQ(input.Init(&init), 0);

    int frames = 0;
    while (session.step([&] { paint.frame(input); })) {
        ++frames;
        if (session.input().tick == 1000) { // after the first two clicks
            EXPECT_EQ(paint.dotCount, 2);
        }
    }
    ASSERT_TRUE(session.problems().empty()) << session.problems().front().text();
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(paint.clears, 1);
    ASSERT_EQ(paint.dotCount, 3); // drawn after the clear
    EXPECT_EQ(paint.dots[0].x, 10);
    EXPECT_EQ(paint.dots[0].y, 10);
    EXPECT_FALSE(paint.dots[0].shift);
    EXPECT_EQ(paint.dots[2].x, -30); // on a monitor left of the main one
    EXPECT_EQ(paint.dots[2].y, 40);
    EXPECT_TRUE(paint.dots[2].shift);
    EXPECT_EQ(paint.fills, 1);
    EXPECT_EQ(paint.zoom, 1);
    EXPECT_EQ(paint.panX, 25);
    EXPECT_EQ(paint.panY, -10);
}

TEST(PaintTest, AMalformedSessionSaysWhereAndReplaysNothing) {
    zorreplay::Session session;
    EXPECT_FALSE(session.open(kSessions + "/paint-typo.session"));
    ASSERT_EQ(session.problems().size(), 2u);
    EXPECT_EQ(session.problems()[0].line, 3u);
    EXPECT_EQ(session.problems()[0].text(),
              kSessions + "/paint-typo.session:3: expected a virtual key (a name such as "
                          "lbutton or shift, or 0x01 to 0xFF), got 'lbuton'");
    EXPECT_EQ(session.problems()[1].line, 5u);
    EXPECT_FALSE(session.next());

    EXPECT_FALSE(session.open(kSessions + "/no-such.session"));
    EXPECT_EQ(session.problems().front().text(),
              "cannot open " + kSessions + "/no-such.session: No such file or directory");
}

} // namespace
