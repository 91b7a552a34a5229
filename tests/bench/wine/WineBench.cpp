// The module's frame against the same platform calls made directly, in a real window under
// Wine (or on Windows). Written with the Win32 API and the C library only.
//
//   zordll_wine_bench [--iterations N] [--warmup N] [--label TEXT]
//   zordll_wine_bench --only module|raw|none N
//
// Each iteration times three frames with QueryPerformanceCounter, in an order that rotates
// through all six orders: a module frame (GainKeyBoardState and DealMouse, with a sink that
// does nothing and a keyboard manager), a raw frame (the keyboard read, the mouse acquisition
// and read, GetCursorPos and GetKeyboardState through dinput8 and user32), and a second raw
// frame on devices of its own, the null control. It prints each frame's median with its
// quartiles in microseconds, the median of the paired ratios module/raw and null/raw with
// their 95% intervals, the failed reads, and the raw frame's calls timed one at a time.
// --only runs N frames of one kind untimed (none: the message pump of the loop alone), for
// counting the wineserver requests a frame makes.
#include "WineBench.h"

#include "BenchWindow.h"
#include "RawFrame.h"
#include "Stats.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

using bench::RawDevices;

constexpr long kMinIterations = 20000;

class QuietSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int, int, unsigned int) override { ++events; }
    unsigned long events = 0;
};

struct Options {
    long iterations = 50000;
    long warmup = 2000;
    const char* label = "";
    const char* only = nullptr; // "module", "raw" or "none"
    long onlyFrames = 0;
};

struct Bench {
    QuietSink sink;
    CKBManager keys;
    ZORInputDevice device;
    unsigned long moduleFailures = 0;
    RawDevices raw, null;
};

enum Frame { kModule, kRaw, kNull };

void runFrame(Bench& b, int frame) {
    switch (frame) {
    case kModule:
        if (b.device.GainKeyBoardState() != 0)
            ++b.moduleFailures;
        b.device.DealMouse();
        break;
    case kRaw:
        bench::rawFrame(b.raw);
        break;
    default:
        bench::rawFrame(b.null);
    }
}

// All six orders of the three frames, taken in turn.
constexpr int kOrders[6][3] = {{kModule, kRaw, kNull}, {kRaw, kNull, kModule},
                               {kNull, kModule, kRaw}, {kModule, kNull, kRaw},
                               {kNull, kRaw, kModule}, {kRaw, kModule, kNull}};

long long now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// ticks[frame * iterations + i] is the time of that frame in iteration i.
void timeFrames(Bench& b, long iterations, long long* ticks) {
    for (long i = 0; i < iterations; ++i) {
        bench::pumpMessages();
        const int* order = kOrders[i % 6];
        for (int slot = 0; slot < 3; ++slot) {
            const long long start = now();
            runFrame(b, order[slot]);
            ticks[order[slot] * iterations + i] = now() - start;
        }
    }
}

void printSpread(const char* name, const long long* ticks, long n, double usPerTick,
                 double* scratch) {
    for (long i = 0; i < n; ++i)
        scratch[i] = static_cast<double>(ticks[i]) * usPerTick;
    const bench::Spread s = bench::spreadOf(scratch, static_cast<size_t>(n));
    printf("%-24s %9.3f %9.3f %9.3f\n", name, s.median, s.p25, s.p75);
}

void printRatio(const char* name, const long long* top, const long long* bottom, long n,
                double* scratch) {
    long pairs = 0;
    for (long i = 0; i < n; ++i)
        if (bottom[i] > 0)
            scratch[pairs++] = static_cast<double>(top[i]) / static_cast<double>(bottom[i]);
    const bench::Spread s = bench::spreadOf(scratch, static_cast<size_t>(pairs));
    const bench::Interval ci = bench::medianInterval95(scratch, static_cast<size_t>(pairs));
    printf("%-10s %.4f  95%% interval %.4f-%.4f  (%ld pairs)\n", name, s.median, ci.low, ci.high,
           pairs);
}

// The median time of each call of the raw frame, timed one at a time on the null devices.
void reportCalls(Bench& b, long iterations, double usPerTick, double* scratch) {
    long long* ticks = static_cast<long long*>(
        malloc(sizeof(long long) * static_cast<size_t>(iterations) * bench::kRawCalls));
    if (!ticks)
        return;
    for (long i = 0; i < iterations; ++i) {
        bench::pumpMessages();
        for (int call = 0; call < bench::kRawCalls; ++call) {
            const long long start = now();
            bench::rawCall(b.null, call);
            ticks[call * iterations + i] = now() - start;
        }
    }
    for (int call = 0; call < bench::kRawCalls; ++call)
        printSpread(bench::kRawCallNames[call], ticks + call * iterations, iterations, usPerTick,
                    scratch);
    free(ticks);
}

void report(Bench& b, const Options& o, const long long* ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const long n = o.iterations;
    double* scratch = static_cast<double*>(malloc(sizeof(double) * static_cast<size_t>(n)));
    if (!scratch)
        return;
    const double usPerTick = 1e6 / static_cast<double>(frequency.QuadPart);
    printf("bench %s %d-bit, %ld iterations, QueryPerformanceCounter at %lld Hz\n", o.label,
           static_cast<int>(sizeof(void*) * 8), n, frequency.QuadPart);
    printf("frame                       median       p25       p75  (microseconds)\n");
    printSpread("module", ticks + kModule * n, n, usPerTick, scratch);
    printSpread("raw", ticks + kRaw * n, n, usPerTick, scratch);
    printSpread("null", ticks + kNull * n, n, usPerTick, scratch);
    printRatio("module/raw", ticks + kModule * n, ticks + kRaw * n, n, scratch);
    printRatio("null/raw", ticks + kNull * n, ticks + kRaw * n, n, scratch);
    printf("failed keyboard reads: module %lu, raw %lu, null %lu; events sent %lu\n",
           b.moduleFailures, b.raw.failedReads, b.null.failedReads, b.sink.events);
    printf("raw calls one at a time (%ld iterations): median p25 p75\n", n / 4);
    reportCalls(b, n / 4, usPerTick, scratch);
    free(scratch);
}

bool parseCount(const char* text, long& value) {
    char* end = nullptr;
    value = strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0;
}

bool parseOptions(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!strcmp(arg, "--iterations") && hasValue && parseCount(argv[++i], o.iterations))
            continue;
        if (!strcmp(arg, "--warmup") && hasValue && parseCount(argv[++i], o.warmup))
            continue;
        if (!strcmp(arg, "--label") && hasValue) {
            o.label = argv[++i];
            continue;
        }
        if (!strcmp(arg, "--only") && i + 2 < argc &&
            (!strcmp(argv[i + 1], "module") || !strcmp(argv[i + 1], "raw") ||
             !strcmp(argv[i + 1], "none")) &&
            parseCount(argv[i + 2], o.onlyFrames)) {
            o.only = argv[i + 1];
            i += 2;
            continue;
        }
        return false;
    }
    return o.only || o.iterations >= kMinIterations;
}

bool openAll(Bench& b, HINSTANCE instance, HWND window) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = &b.sink;
    init.pKBManager = &b.keys;
    return b.device.Init(&init) == 0 && bench::openRawDevices(b.raw, instance, window) &&
           bench::openRawDevices(b.null, instance, window);
}

int measure(Bench& b, const Options& o) {
    for (long i = 0; i < o.warmup; ++i) {
        bench::pumpMessages();
        for (int frame = kModule; frame <= kNull; ++frame)
            runFrame(b, frame);
    }
    b.moduleFailures = b.raw.failedReads = b.null.failedReads = 0;
    b.sink.events = 0;
    const size_t count = 3 * static_cast<size_t>(o.iterations);
    long long* ticks = static_cast<long long*>(malloc(sizeof(long long) * count));
    if (!ticks) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    timeFrames(b, o.iterations, ticks);
    report(b, o, ticks);
    free(ticks);
    return 0;
}

// The frames of one kind alone, each after the messages, as in the timed loop.
void runOnly(Bench& b, const Options& o) {
    const bool none = strcmp(o.only, "none") == 0;
    const int frame = strcmp(o.only, "module") == 0 ? kModule : kRaw;
    for (long i = 0; i < o.onlyFrames; ++i) {
        bench::pumpMessages();
        if (!none)
            runFrame(b, frame);
    }
    printf("ran %ld %s frames on thread %04lx\n", o.onlyFrames, o.only,
           static_cast<unsigned long>(GetCurrentThreadId()));
}

} // namespace

int bench::runBench(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr,
                "usage: zordll_wine_bench [--iterations N (at least %ld)] [--warmup N] "
                "[--label TEXT]\n       zordll_wine_bench --only module|raw|none N\n",
                kMinIterations);
        return 2;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND window = bench::createBenchWindow(instance, 100, 100, 640, 480);
    if (!window || !bench::waitForForeground(window, 10000)) {
        fprintf(stderr, "no foreground window\n");
        return 1;
    }
    Bench b;
    int status = 0;
    if (!openAll(b, instance, window)) {
        fprintf(stderr, "the devices could not be opened\n");
        status = 1;
    } else if (options.only) {
        runOnly(b, options);
    } else {
        status = measure(b, options);
    }
    fflush(stdout);
    b.device.Release();
    bench::closeRawDevices(b.raw);
    bench::closeRawDevices(b.null);
    DestroyWindow(window);
    return status;
}
