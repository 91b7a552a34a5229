// The timeline of a session with key events: a lane of their own, and the typed text shown as
// text, the characters of polls close together in one label; without key events neither lane.
#include "SvgTimeline.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zorreplay {
namespace {

// The drawing of polls 10 ms apart, each with its events, in a session of 10 seconds.
std::string draw(bool keyEvents, const std::vector<std::vector<SinkEvent>>& polls) {
    SessionSummary summary;
    summary.polls = polls.size();
    summary.firstElapsed = 10;
    summary.lastElapsed = 10000;
    summary.keyEvents = keyEvents;
    SvgTimeline timeline(summary, {"keys.session", 0, 500});
    const std::vector<KeyChange> noKeys;
    SessionState input;
    for (std::size_t i = 0; i < polls.size(); ++i) {
        input.elapsed = 10 * (i + 1);
        input.polls = i + 1;
        timeline.onPoll({input.polls, i + 1, input, noKeys, polls[i]});
    }
    std::ostringstream out;
    timeline.write(out);
    return out.str();
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(SvgTimelineKeysTest, KeysHaveALaneAndTextIsShownAsText) {
    const std::vector<std::vector<SinkEvent>> polls = {
        {{IM_KEYDOWN, 0x411E, IMF_SHIFT}, {IM_CHAR, 'H', IMF_SHIFT}, {IM_KEYUP, 0x411E, 0}},
        {{IM_CHAR, 'i', 0}, {IM_CHAR, 0xE9, 0}},
        {{IM_KEYREPEAT, 0x26C8, 0}},
    };
    const std::string svg = draw(true, polls);
    EXPECT_EQ(count(svg, ">keys</text>"), 1u);
    EXPECT_EQ(count(svg, ">text</text>"), 1u);
    EXPECT_NE(svg.find(">+a -a</text>"), std::string::npos) << svg;
    EXPECT_NE(svg.find(">*up</text>"), std::string::npos);
    EXPECT_EQ(count(svg, ">Hi\xC3\xA9</text>"), 1u) << "one label for the polls close together";

    const std::string mouseOnly = draw(false, {{{IM_MOUSEMOVE, 0, 0}}});
    EXPECT_EQ(count(mouseOnly, ">keys</text>"), 0u);
    EXPECT_EQ(count(mouseOnly, ">text</text>"), 0u);
}

} // namespace
} // namespace zorreplay
