// What each poll of a session reads: the state is kept between polls, the wheel turn is
// used by one poll, and the tick advances and wraps as the lines say.
#include "SessionState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <vector>

namespace zorreplay {
namespace {

// A copy of what one poll read, since the walk goes on changing the state it hands out. The cases
// fill it by position, so the order of the members matters.
struct Seen {
    // Polls count from 1 over the whole session; both polls of a "poll 2 every 10" carry the same
    // line.
    std::uint64_t poll, line;
    std::int32_t x, y;
    // 0x80 is the down bit and 0x01 the toggle bit.
    int lbutton, shift, capslock; // virtual-key bytes
    bool scanA;
    std::int32_t wheel;
    std::uint32_t tick;
    std::uint64_t elapsed;

    // Lets EXPECT_EQ compare whole vectors. A member left out here would differ without failing a
    // test.
    bool operator==(const Seen& o) const {
        return poll == o.poll && line == o.line && x == o.x && y == o.y && lbutton == o.lbutton &&
               shift == o.shift && capslock == o.capslock && scanA == o.scanA && wheel == o.wheel &&
               tick == o.tick && elapsed == o.elapsed;
    }
};

// GoogleTest finds this by argument-dependent lookup and prints a mismatch in words instead of raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{poll " << s.poll << ", line " << s.line << ", (" << s.x << ", " << s.y
              << "), vk " << s.lbutton << "/" << s.shift << "/" << s.capslock << ", a " << s.scanA
              << ", wheel " << s.wheel << ", tick " << s.tick << ", elapsed " << s.elapsed << "}";
}

class Recorder : public SessionVisitor {
public:
    // The values follow the order of Seen's members; the indices are the virtual-key codes of the
    // left button, shift and caps lock, then the scan code of A.
    void poll(const SessionState& in, std::uint64_t line) override {
        seen.push_back({in.polls, line, in.x, in.y, in.vk[0x01], in.vk[0x10], in.vk[0x14],
                        in.scan[0x1E], in.wheel, in.tick, in.elapsed});
    }
    std::vector<Seen> seen;
};

struct WalkCase {
    const char* name;
    // A std::string rather than a C string, because some sessions hold NUL bytes.
    std::string session;
    std::vector<Seen> polls;
    // The whole message, with the session's name and line in front; empty when the walk reaches
    // the end.
    std::string error;
};

// Walks each session, expecting its polls and its first problem.
template <std::size_t N> void expectWalks(const WalkCase (&cases)[N]) {
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        std::istringstream in(c.session);
        // EXPECT rather than ASSERT, so that the polls seen before a problem are compared as well.
        EXPECT_EQ(walkSession(in, "t", recorder), c.error);
        EXPECT_EQ(recorder.seen, c.polls);
    }
}

TEST(SessionWalkTest, EachPollReadsTheStateSoFar) {
    // In the first case the two polls read ticks 0 and 10, and the 10 added after the second makes
    // the third read 20. In the wrap case 4294967290 + 10 is 2^32 + 4, so the tick reads 4 while
    // elapsed reads 4294967300; "tick 4" then moves neither, and its last poll counts although no
    // newline ends it. "up" writes 0, which clears the toggle bit too. The last message lists the
    // commands, so a new command changes it.
    const WalkCase cases[] = {
        {"state persists, wheel used once, every advances after each poll",
         "cursor 10 20\ndown lbutton shift\nkey down a\nwheel 120\npoll 2 every 10\n"
         "up shift\nkey up a\npoll\n",
         {{1, 5, 10, 20, 0x80, 0x80, 0, true, 120, 0, 0},
          {2, 5, 10, 20, 0x80, 0x80, 0, true, 0, 10, 10},
          {3, 8, 10, 20, 0x80, 0, 0, false, 0, 20, 20}},
         ""},
        {"a later wheel line replaces an earlier one",
         "wheel 120\nwheel -240\npoll\npoll\n",
         {{1, 3, 0, 0, 0, 0, 0, false, -240, 0, 0}, {2, 4, 0, 0, 0, 0, 0, false, 0, 0, 0}},
         ""},
        {"wait wraps the tick past 2^32; elapsed keeps counting",
         "tick 4294967290\nwait 10\npoll\ntick 4\nwait 1\npoll",
         {{1, 3, 0, 0, 0, 0, 0, false, 0, 4, 4294967300},
          {2, 6, 0, 0, 0, 0, 0, false, 0, 5, 4294967301}},
         ""},
        {"raw bytes, then down and up overwrite them",
         "vk capslock 0x01\ndown lbutton\npoll\nvk lbutton 0x81\nup capslock\npoll\n",
         {{1, 3, 0, 0, 0x80, 0, 0x01, false, 0, 0, 0}, {2, 6, 0, 0, 0x81, 0, 0, false, 0, 0, 0}},
         ""},
        {"up of a key that is up leaves it up; down twice keeps it down",
         "key up a\nup shift\npoll\nkey down a\nkey down a\ndown shift\ndown shift\npoll\n"
         "key up a\nkey up a\nup shift\nup shift\npoll\n",
         {{1, 3, 0, 0, 0, 0, 0, false, 0, 0, 0},
          {2, 8, 0, 0, 0, 0x80, 0, true, 0, 0, 0},
          {3, 13, 0, 0, 0, 0, 0, false, 0, 0, 0}},
         ""},
        {"the walk stops at the first malformed line",
         "poll\npoll 1 every 5\nbogus\npoll\n",
         {{1, 1, 0, 0, 0, 0, 0, false, 0, 0, 0}, {2, 2, 0, 0, 0, 0, 0, false, 0, 0, 0}},
         "t:3: expected a command (cursor, down, up, vk, key, wheel, wait, tick, poll, press, "
         "release, hwheel, lose, endmode, extrabuttons, keymsg, char, keyevents, textinput, "
         "vwheel, framefrommessages, mousemove, mouseleave), got "
         "'bogus'"},
    };
    expectWalks(cases);
}

// A recording whose host was killed before it closed the file ends in NUL bytes: they end
// the session, with the line they cut off; nothing but NUL bytes may follow the first.
TEST(SessionWalkTest, ARecordingCutShortEndsAtItsNulBytes) {
    const std::string zeros(5000, '\0'); // more than one line's buffer
    const Seen first{1, 1, 0, 0, 0, 0, 0, false, 0, 0, 0};
    const Seen moved{2, 3, 5, 6, 0, 0, 0, false, 0, 0, 0};
    const std::string kNotZeros = "expected only NUL bytes from the first one to the end of the "
                                  "file (where a recording cut short ends)";
    // A line that runs into the NUL bytes is dropped, even when it reads as a whole command:
    // "poll" without its newline gives no second poll. Polls before that line are still reported,
    // also when the walk then fails.
    const WalkCase cases[] = {
        {"after a whole poll", "poll\ncursor 5 6\npoll\n" + zeros, {first, moved}, ""},
        {"a command cut off", "poll\ncursor 5 6\npoll\ncurs" + zeros, {first, moved}, ""},
        {"a poll without its newline", "poll\ncursor 5 6\npoll" + zeros, {first}, ""},
        {"after a line ending in \\r\\n", "poll\r\n" + zeros, {first}, ""},
        {"nothing but zeros", zeros, {}, ""},
        {"a newline after a NUL byte", "poll\n" + zeros + "\n", {first}, "t:2: " + kNotZeros},
        {"a newline after a few NUL bytes",
         "poll\n" + std::string(3, '\0') + "\n",
         {first},
         "t:2: " + kNotZeros},
        {"a newline after a few NUL bytes, then polls",
         "poll\ncurs" + std::string(3, '\0') + "\npoll\npoll\n",
         {first},
         "t:2: " + kNotZeros},
        {"text after NUL bytes",
         "poll\nwait" + std::string(2, '\0') + " 5\npoll\n",
         {first},
         "t:2: " + kNotZeros},
        {"text far behind the first NUL byte",
         "poll\n" + zeros + zeros + "x",
         {first},
         "t:2: " + kNotZeros},
    };
    expectWalks(cases);
}

} // namespace
} // namespace zorreplay

namespace zorreplay {
namespace {

// Where a poll made from the window's messages takes the cursor from: said by mousemove and
// mouseleave, kept from poll to poll, and unsaid again when the manager's place is made afresh.
TEST(SessionWalkTest, TheFrameCursorIsKeptUntilTheNextLineThatSaysIt) {
    struct : SessionVisitor {
        // The frame coordinates are read only in the Moved state; the other two states carry no
        // position.
        void poll(const SessionState& in, std::uint64_t) override {
            seen.push_back(in.frameCursor == FrameCursor::Moved
                               ? std::to_string(in.frameX) + "," + std::to_string(in.frameY)
                           : in.frameCursor == FrameCursor::Left ? "left"
                                                                 : "unsaid");
        }
        std::vector<std::string> seen;
    } polls;
    // The cursor line leaves the frame cursor at 10,-20, as the third poll shows. Both endmode and
    // "framefrommessages on" make it unsaid; the mousemove before each ensures there is something
    // to forget.
    std::istringstream in("poll\nmousemove 10 -20\npoll\ncursor 5 5\npoll\nmouseleave\npoll\n"
                          "mousemove 3 4\nendmode\npoll\nmousemove 3 4\npoll\n"
                          "framefrommessages on\npoll\n");
    EXPECT_EQ(walkSession(in, "t", polls), "");
    EXPECT_EQ(polls.seen, (std::vector<std::string>{"unsaid", "10,-20", "10,-20", "left", "unsaid",
                                                    "3,4", "unsaid"}));
}

} // namespace
} // namespace zorreplay
