#include "Stats.h"

#include <math.h>
#include <stdlib.h>

namespace bench {

namespace {

int compareValues(const void* a, const void* b) {
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    return (x > y) - (x < y);
}

// The value at fraction p of the sorted values, by nearest rank.
double quantile(const double* sorted, size_t count, double p) {
    return sorted[static_cast<size_t>(p * static_cast<double>(count - 1) + 0.5)];
}

} // namespace

Spread spreadOf(double* values, size_t count) {
    if (count == 0)
        return {0, 0, 0};
    qsort(values, count, sizeof *values, compareValues);
    return {quantile(values, count, 0.5), quantile(values, count, 0.25),
            quantile(values, count, 0.75)};
}

Interval medianInterval95(const double* sorted, size_t count) {
    if (count == 0)
        return {0, 0};
    const double n = static_cast<double>(count);
    const double halfWidth = 1.96 * sqrt(n) / 2;
    // 1-based ranks j and k; j at least 1, k at most count.
    const double j = floor(n / 2 - halfWidth), k = ceil(n / 2 + 1 + halfWidth);
    const size_t low = j < 1 ? 0 : static_cast<size_t>(j) - 1;
    const size_t high = k > n ? count - 1 : static_cast<size_t>(k) - 1;
    return {sorted[low], sorted[high]};
}

} // namespace bench
