// What the benchmark prints of its timed frames.
#pragma once

#include <stddef.h>

namespace bench {

// Each frame's median time with its quartiles; the medians of the paired ratios and
// differences of frames in the same iteration, with their 95% intervals. ticks[frame * n + i]
// is the cycles of that frame in iteration i; `scratch` holds n values.
void reportFrames(const long long* ticks, long n, double cyclesPerUs, double* scratch);

// The median and quartiles of n times in cycles, in microseconds.
void printTimes(const char* name, const long long* ticks, long n, double cyclesPerUs,
                double* scratch);

} // namespace bench
