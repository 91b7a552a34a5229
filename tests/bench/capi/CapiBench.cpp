// The per-poll cost of the C interface beside the classes', in a real window under Wine (or on
// Windows): a frame through the classes (GainKeyBoardState and DealMouse, with a sink that
// counts and a keyboard manager), one through a C handle (zordll_input_read_keyboard and
// zordll_input_poll into an array of 16, the rest taken with zordll_input_events), and the
// classes' frame again on a device of its own, the control; each view has its own device for
// the same window, and every iteration times the three in one of their six orders, in turn.
// The platform calls are timed apart, through the Windows benchmark's wrappers
// (../wine/PlatformStamps.h), so that each frame's own cycles, spent outside them, show what
// the platform's time under Wine hides. Written with the Win32 API and the C library only.
//
//   zordll_capi_bench [--iterations N] [--warmup N] [--label TEXT]
//
// Prints each frame's median with its quartiles in microseconds; the medians of the paired
// ratios c/classes and control/classes and of the paired differences, of the whole frames and
// of their own cycles, in cycles and nanoseconds, each with its 95% interval; and the events
// each view delivered. What the control differs by from the classes' frame is what two devices
// of the same kind differ by: the C interface's cost is c's difference beyond it.
#include "CapiBench.h"

#include "../wine/BenchFrames.h"
#include "../wine/BenchWindow.h"
#include "../wine/PlatformStamps.h"
#include "../wine/RawFrame.h"
#include "../wine/Stats.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/zordll.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

using bench::cycles; // the time stamp counter, as the Windows benchmark reads it

constexpr long kMinIterations = 1000;
constexpr uint32_t kArray = 16;

// A device as a host of the classes sets it up, with a sink that counts (the Windows
// benchmark's).
using ClassesHost = bench::ModuleHost;

enum View { kClasses, kC, kControl, kViews };
const char* const kViewNames[kViews] = {"classes", "c", "control"};

struct Views {
    ClassesHost classes, control;
    ZORDllInput* input = nullptr;
    unsigned long cEvents = 0;
    bench::RawDevices raw = {}; // only for the interfaces' table, which the wrappers go into
};

bool openClasses(ClassesHost& host, HINSTANCE instance, HWND window) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = &host.sink;
    init.pKBManager = &host.keys;
    return host.device.Init(&init) == 0;
}

bool openViews(Views& v, HINSTANCE instance, HWND window) {
    ZORDllInputInfo info = {};
    info.size = sizeof info;
    info.window = window;
    info.instance = instance;
    info.keyboard = 1;
    info.mouse = 1;
    return openClasses(v.classes, instance, window) && openClasses(v.control, instance, window) &&
           zordll_input_create(&info, &v.input) == ZORDLL_OK &&
           bench::openRawDevices(v.raw, instance, window) &&
           bench::stampPlatformCalls(v.raw.keyboard, v.raw.mouse);
}

void classesFrame(ClassesHost& host) {
    host.device.GainKeyBoardState();
    host.device.DealMouse();
}

void cFrame(Views& v) {
    ZORDllEvent events[kArray];
    uint32_t written = 0;
    zordll_input_read_keyboard(v.input);
    int32_t result = zordll_input_poll(v.input, events, ZORDLL_EVENT_SIZE, kArray, &written);
    v.cEvents += written;
    while (result == ZORDLL_MORE_EVENTS) {
        result = zordll_input_events(v.input, events, ZORDLL_EVENT_SIZE, kArray, &written);
        v.cEvents += written;
    }
}

void runFrame(Views& v, int view) {
    if (view == kC)
        cFrame(v);
    else
        classesFrame(view == kClasses ? v.classes : v.control);
}

long long qpc() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Cycles of the time stamp counter per microsecond, from its advance against the performance
// counter's since construction.
struct Calibration {
    long long counter = qpc();
    long long tsc = cycles();

    double cyclesPerUs() const {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        const double us =
            static_cast<double>(qpc() - counter) * 1e6 / static_cast<double>(frequency.QuadPart);
        return static_cast<double>(cycles() - tsc) / us;
    }
};

// The rows of cycles: each view's frames, then each view's own cycles, outside the platform
// calls; n values each.
constexpr int ownRow(int view) {
    return kViews + view;
}
constexpr int kRows = 2 * kViews;

// The n-th of the six orders of the three views.
void orderOf(long n, int order[kViews]) {
    static const int kOrders[6][kViews] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1},
                                           {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    for (int slot = 0; slot < kViews; ++slot)
        order[slot] = kOrders[n % 6][slot];
}

// Every view's frame in each iteration, after the window's messages: ticks[row * n + i] is the
// row's cycles in iteration i.
void timeFrames(Views& v, long n, long long* ticks) {
    for (long i = 0; i < n; ++i) {
        bench::pumpMessages();
        int order[kViews];
        orderOf(i, order);
        for (const int view : order) {
            const long long start = cycles();
            bench::startFrame(start);
            runFrame(v, view);
            const long long end = cycles();
            bench::Pieces pieces;
            const long long platform = bench::endFrame(end, pieces);
            ticks[view * n + i] = end - start;
            ticks[ownRow(view) * n + i] = end - start - platform;
        }
    }
}

// The name "prefix" + "top" + separator + "bottom" in `name`, which holds 32 characters. (No
// snprintf: the MSVC-ABI build's C library has none that this toolchain links.)
void joined(char (&name)[32], const char* prefix, const char* top, const char* separator,
            const char* bottom) {
    name[0] = '\0';
    const char* const parts[] = {prefix, top, separator, bottom};
    for (const char* part : parts)
        strncat(name, part, sizeof name - 1 - strlen(name));
}

void printRatio(const long long* ticks, int top, long n, double* scratch) {
    const long long* over = ticks + top * n;
    const long long* under = ticks + kClasses * n;
    long pairs = 0;
    for (long i = 0; i < n; ++i)
        if (under[i] > 0)
            scratch[pairs++] = static_cast<double>(over[i]) / static_cast<double>(under[i]);
    const bench::Spread s = bench::spreadOf(scratch, static_cast<size_t>(pairs));
    const bench::Interval ci = bench::medianInterval95(scratch, static_cast<size_t>(pairs));
    char name[32];
    joined(name, "", kViewNames[top], "/", kViewNames[kClasses]);
    printf("%-21s %.5f  95%% interval %.5f-%.5f  (%ld pairs)\n", name, s.median, ci.low, ci.high,
           pairs);
}

// The median of the paired differences row top - row bottom with its 95% interval, in cycles
// and nanoseconds.
void printDifference(const char* prefix, const long long* ticks, int top, int bottom,
                     const char* topName, long n, double cyclesPerUs, double* scratch) {
    for (long i = 0; i < n; ++i)
        scratch[i] = static_cast<double>(ticks[top * n + i] - ticks[bottom * n + i]);
    const bench::Spread s = bench::spreadOf(scratch, static_cast<size_t>(n));
    const bench::Interval ci = bench::medianInterval95(scratch, static_cast<size_t>(n));
    const double nsPerCycle = 1000 / cyclesPerUs;
    char name[32];
    joined(name, prefix, topName, "-", kViewNames[kClasses]);
    printf("%-21s %.0f cycles  95%% interval %.0f to %.0f  = %.1f ns (%.1f to %.1f)\n", name,
           s.median, ci.low, ci.high, s.median * nsPerCycle, ci.low * nsPerCycle,
           ci.high * nsPerCycle);
}

void report(const Views& v, const char* label, const long long* ticks, long n, double cyclesPerUs,
            double* scratch) {
    printf("capi bench %s %d-bit, %ld iterations, time stamp counter at %.4f GHz\n", label,
           static_cast<int>(sizeof(void*) * 8), n, cyclesPerUs / 1000);
    printf("frame        median       p25       p75  (microseconds)\n");
    for (int view = 0; view < kViews; ++view) {
        for (long i = 0; i < n; ++i)
            scratch[i] = static_cast<double>(ticks[view * n + i]) / cyclesPerUs;
        const bench::Spread s = bench::spreadOf(scratch, static_cast<size_t>(n));
        printf("%-9s %9.3f %9.3f %9.3f\n", kViewNames[view], s.median, s.p25, s.p75);
    }
    const int compared[] = {kC, kControl}; // each against the classes' frame
    for (const int top : compared)
        printRatio(ticks, top, n, scratch);
    for (const int top : compared)
        printDifference("", ticks, top, kClasses, kViewNames[top], n, cyclesPerUs, scratch);
    for (const int top : compared)
        printDifference("own ", ticks, ownRow(top), ownRow(kClasses), kViewNames[top], n,
                        cyclesPerUs, scratch);
    printf("events delivered: classes %lu, c %lu, control %lu\n", v.classes.sink.events, v.cEvents,
           v.control.sink.events);
}

struct Options {
    long iterations = 10000;
    long warmup = 2000;
    const char* label = "";
};

bool parseCount(const char* text, long& value) {
    char* end = nullptr;
    value = strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0;
}

bool parseOptions(int argc, char** argv, Options& o) {
    if (argc % 2 == 0)
        return false;
    for (int i = 1; i + 1 < argc; i += 2) {
        const char* name = argv[i];
        const char* value = argv[i + 1];
        if (!strcmp(name, "--label"))
            o.label = value;
        else if (!(!strcmp(name, "--iterations") && parseCount(value, o.iterations)) &&
                 !(!strcmp(name, "--warmup") && parseCount(value, o.warmup)))
            return false;
    }
    return o.iterations >= kMinIterations;
}

int measure(Views& v, const Options& o) {
    for (long i = 0; i < o.warmup; ++i) {
        bench::pumpMessages();
        for (int view = 0; view < kViews; ++view)
            runFrame(v, view);
    }
    v.classes.sink.events = v.control.sink.events = v.cEvents = 0;
    const size_t n = static_cast<size_t>(o.iterations);
    long long* ticks = static_cast<long long*>(malloc(sizeof(long long) * kRows * n));
    double* scratch = static_cast<double*>(malloc(sizeof(double) * n));
    int status = 0;
    if (ticks && scratch) {
        const Calibration calibration;
        timeFrames(v, o.iterations, ticks);
        report(v, o.label, ticks, o.iterations, calibration.cyclesPerUs(), scratch);
    } else {
        fprintf(stderr, "out of memory\n");
        status = 1;
    }
    free(ticks);
    free(scratch);
    return status;
}

} // namespace

int bench::runCapiBench(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr,
                "usage: zordll_capi_bench [--iterations N (at least %ld)] [--warmup N] "
                "[--label TEXT]\n",
                kMinIterations);
        return 2;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND window = bench::openBenchWindow(instance);
    if (!window)
        return 1;
    Views views;
    int status = 1;
    if (openViews(views, instance, window))
        status = measure(views, options);
    else
        fprintf(stderr, "the devices could not be opened\n");
    fflush(stdout);
    zordll_input_destroy(views.input);
    views.classes.device.Release();
    views.control.device.Release();
    bench::closeRawDevices(views.raw);
    DestroyWindow(window);
    return status;
}
