// Which gaps the timeline draws as breaks, and where times then fall.
#include "SvgTimeScale.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zorreplay {
namespace {

TEST(SvgTimeScaleTest, LongGapsBecomeBreaks) {
    // In the tick jump case the second gap is about 0.014% of the span, but 600000 of the 601700
    // left once the first gap is taken out, so both must become breaks. In the last case the first
    // gap's start plus length wraps to 0, and would look as if it ended inside the span if the sum
    // were trusted.
    const struct {
        const char* name;
        std::uint64_t span;
        std::vector<Gap> gaps;
        std::vector<std::uint64_t> breakStarts;
    } cases[] = {
        {"regular polls", 6000, {{100, 600}, {2000, 500}}, {}},
        {"a short session's pause under a second", 1200, {{100, 900}}, {}},
        {"slow clicks two seconds apart", 20000, {{0, 2000}, {2000, 2000}}, {}},
        {"an idle minute", 61600, {{800, 60000}, {0, 400}}, {800}},
        {"a tick jump, then a wait",
         4295568000u,
         {{900, 4294966300u}, {4294967800u, 600000}},
         {900, 4294967800u}},
        {"gaps outside the span",
         10000,
         {{UINT64_MAX - 4999, 5000}, {8000, 3000}, {20000, 9000}},
         {}},
    };
    for (const auto& c : cases) {
        LongestGaps kept;
        for (const Gap& gap : c.gaps)
            kept.add(gap);
        const TimeScale scale(c.span, kept.gaps(), 100, 1100);
        std::vector<std::uint64_t> starts;
        for (const Gap& gap : scale.breaks())
            starts.push_back(gap.start);
        EXPECT_EQ(starts, c.breakStarts) << c.name;
        EXPECT_DOUBLE_EQ(scale.x(0), 100) << c.name;
        EXPECT_NEAR(scale.x(c.span), 1100, 1e-6) << c.name;
        // A break is drawn equally wide whatever time it covers.
        for (const Gap& gap : scale.breaks())
            EXPECT_NEAR(scale.x(gap.start + gap.length) - scale.x(gap.start),
                        TimeScale::kBreakWidth, 1e-6)
                << c.name;
    }
}

TEST(SvgTimeScaleTest, KeepsTheLongestGaps) {
    LongestGaps kept;
    // 37 and 100 share no factor, so the lengths are 0 to 99, each once and out of order: 0, 37,
    // 74, 11 and so on.
    for (std::uint64_t i = 0; i < 100; ++i)
        kept.add({i, (i * 37) % 100});
    ASSERT_EQ(kept.gaps().size(), LongestGaps::kKept);
    // The longest come first: 99, 98, 97, down to the last one kept.
    for (std::size_t i = 0; i < kept.gaps().size(); ++i)
        EXPECT_EQ(kept.gaps()[i].length, 99 - i);
}

} // namespace
} // namespace zorreplay
