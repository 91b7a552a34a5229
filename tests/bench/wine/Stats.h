// Order statistics of the timed frames: quantiles and the interval of a median.
#pragma once

#include <stddef.h>

namespace bench {

struct Spread {
    double median, p25, p75;
};

struct Interval {
    double low, high;
};

// Sorts the values in place and returns their median and quartiles.
Spread spreadOf(double* values, size_t count);

// The 95% interval of the median of `count` sorted values, free of any assumption on their
// distribution: the order statistics whose ranks a binomial(count, 1/2) count of values
// below the median falls between with 95% probability (normal approximation).
Interval medianInterval95(const double* sorted, size_t count);

} // namespace bench
