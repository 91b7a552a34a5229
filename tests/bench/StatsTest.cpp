// The order statistics the Windows benchmark reports.
#include "wine/Stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// 1, 2, ..., count in a shuffled order.
std::vector<double> ranks(int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back((i * 37) % count + 1);
    return values;
}

TEST(BenchStats, QuartilesOfShuffledValues) {
    std::vector<double> values = ranks(101);
    const bench::Spread s = bench::spreadOf(values.data(), values.size());
    EXPECT_EQ(s.median, 51);
    EXPECT_EQ(s.p25, 26);
    EXPECT_EQ(s.p75, 76);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
}

// The 95% interval of the median of n values lies between the ranks
// floor(n/2 - 0.98 sqrt(n)) and ceil(n/2 + 1 + 0.98 sqrt(n)), within 1..n. For 115 the
// ranks come out otherwise if the square root is rounded down instead of up.
TEST(BenchStats, MedianIntervalTakesTheOrderStatisticsAroundTheMiddle) {
    const struct {
        int count;
        double low, high;
    } rows[] = {{100, 40, 61}, {20000, 9861, 10140}, {115, 46, 70}, {5, 1, 5}, {1, 1, 1}};
    for (const auto& row : rows) {
        std::vector<double> values = ranks(row.count);
        bench::spreadOf(values.data(), values.size());
        const bench::Interval ci = bench::medianInterval95(values.data(), values.size());
        EXPECT_EQ(ci.low, row.low) << row.count;
        EXPECT_EQ(ci.high, row.high) << row.count;
    }
}

} // namespace
