// What the first walk learns for the timeline: the gaps between polls start at the first
// poll, however long the session waited before it or wherever the tick count started.
#include "SessionSummary.h"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

namespace zorreplay {
namespace {

using Gaps = std::vector<std::pair<std::uint64_t, std::uint64_t>>; // start, length

TEST(SessionSummaryTest, GapsLieBetweenTheFirstAndTheLastPoll) {
    const struct {
        const char* name;
        const char* session;
        std::uint64_t first, last;
        Gaps gaps; // longest first
    } cases[] = {
        {"polls from the start",
         "poll\nwait 100\npoll\npoll 2 every 300\n",
         0,
         400,
         {{100, 300}, {0, 100}}},
        {"a long wait before the first poll",
         "wait 5000\npoll\npoll 3 every 100\n",
         5000,
         5200,
         {{0, 100}, {100, 100}}},
        {"a tick near the wrap before the first poll",
         "tick 4294967200\npoll\nwait 200\npoll\n",
         4294967200u,
         4294967400u,
         {{0, 200}}},
        {"very long waits and a tick near the wrap",
         "wait 4294967295\nwait 4294967295\nwait 4294967295\ntick 4294967293\npoll\n"
         "poll 2 every 4000000000\n",
         12884901885u,
         12884901885u + 4000000000u,
         {{0, 4000000000u}}},
    };
    for (const auto& c : cases) {
        SummaryCollector collector;
        std::istringstream in(c.session);
        ASSERT_EQ(walkSession(in, "t", collector), "") << c.name;
        const SessionSummary& summary = collector.summary();
        EXPECT_EQ(summary.firstElapsed, c.first) << c.name;
        EXPECT_EQ(summary.lastElapsed, c.last) << c.name;
        Gaps gaps;
        for (const Gap& gap : summary.gaps.gaps())
            gaps.emplace_back(gap.start, gap.length);
        EXPECT_EQ(gaps, c.gaps) << c.name;
    }
}

} // namespace
} // namespace zorreplay
