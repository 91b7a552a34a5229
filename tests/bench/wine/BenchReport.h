// What the benchmark prints of its timed frames.
#pragma once

#include <stddef.h>

namespace bench {

// Two frames compared iteration by iteration: top/bottom and top - bottom.
struct Pair {
    int top, bottom;
};

// Four kinds of frame timed together (timeFrames), and the pairs of them compared.
struct FrameReport {
    const char* const* names; // one a frame: a word, as the summary of the rounds reads them
    const Pair* pairs;
    int pairCount;
};

// Each frame's median time with its quartiles; the medians of the paired ratios and
// differences of frames in the same iteration, with their 95% intervals; each frame's own
// cycles, their paired differences and pieces. ticks holds the rows timeFrames fills, n
// values each; `scratch` holds n values.
void reportFrames(const FrameReport& report, const long long* ticks, long n, double cyclesPerUs,
                  double* scratch);

// The median and quartiles of n times in cycles, in microseconds.
void printTimes(const char* name, const long long* ticks, long n, double cyclesPerUs,
                double* scratch);

// The median of the n counts of cycles that are not negative (-1 stands for none), with its
// 95% interval, also in nanoseconds.
void printCyclesOf(const char* name, const long long* ticks, long n, double cyclesPerUs,
                   double* scratch);

} // namespace bench
