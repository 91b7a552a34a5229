#include "Stats.h"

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

// The least integer at least sqrt(value), by bits: the root is below 2^32, so no square
// overflows.
unsigned long long ceilSqrt(unsigned long long value) {
    unsigned long long root = 0;
    for (unsigned long long bit = 1ull << 31; bit != 0; bit >>= 1)
        if ((root + bit) * (root + bit) <= value)
            root += bit;
    return root * root == value ? root : root + 1;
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
    // The 1-based ranks j = floor(n/2 - h) and k = ceil(n/2 + 1 + h), h = 0.98 sqrt(n), in
    // integers and so exactly, without the math library (which the MSVC-ABI build cannot
    // link): with n = 2q + r and c = ceil(100 h) = ceil(sqrt(9604 n)),
    // j = q - ceil((c - 50 r) / 100) and k = q + 1 + ceil((c + 50 r) / 100); c is at least 98.
    // j at least 1, k at most n.
    const size_t q = count / 2, r = count % 2;
    const size_t c = static_cast<size_t>(ceilSqrt(9604ull * count));
    const size_t below = (c - 50 * r + 99) / 100, above = (c + 50 * r + 99) / 100;
    const size_t j = q > below ? q - below : 1, k = q + 1 + above;
    return {sorted[j - 1], sorted[(k < count ? k : count) - 1]};
}

} // namespace bench
