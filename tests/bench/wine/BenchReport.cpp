#include "BenchReport.h"

#include "BenchFrames.h"
#include "Stats.h"

#include <stdio.h>
#include <string.h>

namespace bench {

namespace {

// The name of a row: prefix and frame, or prefix and "top-bottom"; `name` holds 32 characters.
// (No snprintf: the MSVC-ABI build's C library has none that this toolchain links.)
void joined(char (&name)[32], const char* prefix, const char* top, const char* bottom = nullptr) {
    name[0] = '\0';
    strncat(name, prefix, sizeof name - 1);
    strncat(name, top, sizeof name - 1 - strlen(name));
    if (bottom) {
        strncat(name, "-", sizeof name - 1 - strlen(name));
        strncat(name, bottom, sizeof name - 1 - strlen(name));
    }
}

void printRatio(const FrameReport& report, const Pair& pair, const long long* ticks, long n,
                double* scratch) {
    const long long* top = ticks + pair.top * n;
    const long long* bottom = ticks + pair.bottom * n;
    long pairs = 0;
    for (long i = 0; i < n; ++i)
        if (bottom[i] > 0)
            scratch[pairs++] = static_cast<double>(top[i]) / static_cast<double>(bottom[i]);
    const Spread s = spreadOf(scratch, static_cast<size_t>(pairs));
    const Interval ci = medianInterval95(scratch, static_cast<size_t>(pairs));
    printf("%s/%-15s %.5f  95%% interval %.5f-%.5f  (%ld pairs)\n", report.names[pair.top],
           report.names[pair.bottom], s.median, ci.low, ci.high, pairs);
}

// The median of n counts of cycles with its 95% interval, also in nanoseconds; sorts them.
void printCycles(const char* name, double* values, long n, double cyclesPerUs) {
    const Spread s = spreadOf(values, static_cast<size_t>(n));
    const Interval ci = medianInterval95(values, static_cast<size_t>(n));
    const double nsPerCycle = 1000 / cyclesPerUs;
    printf("%-22s %.0f cycles  95%% interval %.0f to %.0f  = %.1f ns (%.1f to %.1f)\n", name,
           s.median, ci.low, ci.high, s.median * nsPerCycle, ci.low * nsPerCycle,
           ci.high * nsPerCycle);
}

// The difference top - bottom: what one frame costs beyond the other.
void printDifference(const FrameReport& report, const Pair& pair, const long long* ticks, long n,
                     double cyclesPerUs, double* scratch) {
    const long long* top = ticks + pair.top * n;
    const long long* bottom = ticks + pair.bottom * n;
    for (long i = 0; i < n; ++i)
        scratch[i] = static_cast<double>(top[i] - bottom[i]);
    char name[32];
    joined(name, "", report.names[pair.top], report.names[pair.bottom]);
    printCycles(name, scratch, n, cyclesPerUs);
}

// The median cycles of a frame.
double medianCycles(const long long* ticks, long n, double* scratch) {
    for (long i = 0; i < n; ++i)
        scratch[i] = static_cast<double>(ticks[i]);
    return spreadOf(scratch, static_cast<size_t>(n)).median;
}

// The median cycles of each of a frame's own pieces, between its platform calls, over the
// iterations in which it made the usual calls.
void printPieces(const FrameReport& report, const long long* ticks, long n, double* scratch) {
    for (int frame = 0; frame < kFrames; ++frame) {
        printf("own pieces %-10s", report.names[frame]);
        for (int piece = 0; piece < kPieces; ++piece) {
            const long long* cycles = ticks + pieceRow(frame, piece) * n;
            long kept = 0;
            for (long i = 0; i < n; ++i)
                if (cycles[i] >= 0)
                    scratch[kept++] = static_cast<double>(cycles[i]);
            printf(" %6.0f", spreadOf(scratch, static_cast<size_t>(kept)).median);
        }
        printf("  cycles\n");
    }
}

// The paired differences of two frames' own cycles, into scratch.
void ownDifferences(const Pair& pair, const long long* ticks, long n, double* scratch) {
    const long long* top = ticks + ownRow(pair.top) * n;
    const long long* bottom = ticks + ownRow(pair.bottom) * n;
    for (long i = 0; i < n; ++i)
        scratch[i] = static_cast<double>(top[i] - bottom[i]);
}

// Each frame's own cycles, outside the platform calls, and their paired differences; and
// the ratios of the frames that these differences make: what one frame's own extra cycles
// add to the other's time (the module's to the raw frame, the recorder's to the module's).
void printOwn(const FrameReport& report, const long long* ticks, long n, double cyclesPerUs,
              double* scratch) {
    char name[32];
    for (int frame = 0; frame < kFrames; ++frame) {
        const long long* own = ticks + ownRow(frame) * n;
        for (long i = 0; i < n; ++i)
            scratch[i] = static_cast<double>(own[i]);
        joined(name, "own ", report.names[frame]);
        printCycles(name, scratch, n, cyclesPerUs);
    }
    for (int p = 0; p < report.pairCount; ++p) {
        const Pair& pair = report.pairs[p];
        ownDifferences(pair, ticks, n, scratch);
        joined(name, "own ", report.names[pair.top], report.names[pair.bottom]);
        printCycles(name, scratch, n, cyclesPerUs);
    }
    printPieces(report, ticks, n, scratch);
    for (int p = 0; p < report.pairCount; ++p) {
        const Pair& pair = report.pairs[p];
        ownDifferences(pair, ticks, n, scratch);
        const double extra = spreadOf(scratch, static_cast<size_t>(n)).median;
        printf("%s/%s by own cycles %.5f\n", report.names[pair.top], report.names[pair.bottom],
               1 + extra / medianCycles(ticks + pair.bottom * n, n, scratch));
    }
}

} // namespace

void printTimes(const char* name, const long long* ticks, long n, double cyclesPerUs,
                double* scratch) {
    for (long i = 0; i < n; ++i)
        scratch[i] = static_cast<double>(ticks[i]) / cyclesPerUs;
    const Spread s = spreadOf(scratch, static_cast<size_t>(n));
    printf("%-24s %9.3f %9.3f %9.3f\n", name, s.median, s.p25, s.p75);
}

void printCyclesOf(const char* name, const long long* ticks, long n, double cyclesPerUs,
                   double* scratch) {
    long kept = 0;
    for (long i = 0; i < n; ++i)
        if (ticks[i] >= 0)
            scratch[kept++] = static_cast<double>(ticks[i]);
    printCycles(name, scratch, kept, cyclesPerUs);
}

void reportFrames(const FrameReport& report, const long long* ticks, long n, double cyclesPerUs,
                  double* scratch) {
    printf("frame                       median       p25       p75  (microseconds)\n");
    for (int frame = 0; frame < kFrames; ++frame)
        printTimes(report.names[frame], ticks + frame * n, n, cyclesPerUs, scratch);
    for (int p = 0; p < report.pairCount; ++p)
        printRatio(report, report.pairs[p], ticks, n, scratch);
    for (int p = 0; p < report.pairCount; ++p)
        printDifference(report, report.pairs[p], ticks, n, cyclesPerUs, scratch);
    printOwn(report, ticks, n, cyclesPerUs, scratch);
}

} // namespace bench
