// The module's frame against the same platform calls made directly, in a real window under
// Wine (or on Windows). Written with the Win32 API and the C library only.
//
//   zordll_wine_bench --record SESSION [--iterations N] [--warmup N] [--label TEXT] [--calls]
//   zordll_wine_bench --record SESSION --only module|recorded|raw|fed4|keys4|fed|frame|none N
//                     [--mark-frames]
//
// Each iteration times four frames with the processor's time stamp counter, in an order that
// goes through all 24 orders: a module frame (GainKeyBoardState and DealMouse, with a sink
// that only counts and a keyboard manager), a recorded frame (the same on a device of its
// own whose recorder writes SESSION, and Record), a raw frame (the keyboard read, the mouse
// acquisition and read, GetCursorPos and GetKeyboardState through dinput8 and user32), and a
// second raw frame on devices of its own, the null control. It prints each frame's median
// with its quartiles in microseconds, the medians of the paired ratios module/raw,
// recorded/raw, null/raw and recorded/module and of the paired differences in cycles and
// nanoseconds, each with its 95% interval, the cycles of Record alone, each frame's own cycles
// (outside the platform calls, which are timed through wrappers: PlatformStamps.h) and
// their paired differences, and the failed reads; with --calls also the raw frame's calls
// timed one at a time.
//
// Then, as many iterations again, the keyboard manager's message-fed mode (FedFrames.h): the
// raw frame against module frames whose managers have 0, 1 and 4 transitions waiting, which
// the benchmark feeds them as window messages before the frames, the same way, and the
// messages themselves, timed one at a time on a manager of their own. The default mode is
// measured first, while no manager is in the message-fed mode. Then the same with managers
// asked for key events and text, fed key messages (0, 1 and 4 key events waiting at a frame),
// and their key messages timed: a press, an auto-repeat, a character, WM_MOUSEMOVE and a
// release.
//
// Last, as many iterations again, polls made from the window's messages (FramedFrames.h): the
// raw frame and its null control against the module's frame of the plain message-fed mode
// (fed) and the same whose manager makes its polls from the messages (frame), both managers
// given every message of the window.
//
// --only runs N frames of one kind untimed (fed4, keys4: with their four messages; fed and
// frame: with the window's messages; none: the message pump of the loop alone), for counting
// the wineserver requests a frame makes; with --mark-frames each frame is put between two calls
// of GetQueueStatus, whose requests (get_queue_status) mark where it starts and ends in the
// server's trace.
#include "WineBench.h"

#include "BenchFrames.h"
#include "BenchReport.h"
#include "BenchWindow.h"
#include "FedFrames.h"
#include "FramedFrames.h"
#include "PlatformStamps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

using bench::Bench;
using bench::Pair;

constexpr long kMinIterations = 5000;

struct Options {
    long iterations = 10000;
    long warmup = 2000;
    const char* label = "";
    const char* recording = nullptr;
    bool calls = false;
    const char* only = nullptr; // "module", "recorded", "raw", "fed4", "keys4", "fed", "frame",
                                // "none"
    long onlyFrames = 0;
    bool markFrames = false;
};

long long qpc() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

// Cycles of the time stamp counter per microsecond, from its advance against the
// performance counter's since construction.
struct Calibration {
    long long counter = qpc();
    long long tsc = bench::cycles();

    double cyclesPerUs() const {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        const double us =
            static_cast<double>(qpc() - counter) * 1e6 / static_cast<double>(frequency.QuadPart);
        return static_cast<double>(bench::cycles() - tsc) / us;
    }
};

// Platform calls, each timed on its own in every iteration, after the window's messages.
struct Calls {
    const char* title;
    const char* const* names;
    int count;
    void (*call)(void* context, int index);
    void* context;
};

// The median time of each of the calls, one at a time.
void reportCalls(const Calls& calls, long iterations, double cyclesPerUs, double* scratch) {
    long long* ticks = static_cast<long long*>(
        malloc(sizeof(long long) * static_cast<size_t>(iterations) * calls.count));
    if (!ticks)
        return;
    for (long i = 0; i < iterations; ++i) {
        bench::pumpMessages();
        for (int call = 0; call < calls.count; ++call) {
            const long long start = bench::cycles();
            calls.call(calls.context, call);
            ticks[call * iterations + i] = bench::cycles() - start;
        }
    }
    printf("%s one at a time (%ld iterations): median p25 p75\n", calls.title, iterations);
    for (int call = 0; call < calls.count; ++call)
        bench::printTimes(calls.names[call], ticks + call * iterations, iterations, cyclesPerUs,
                          scratch);
    free(ticks);
}

// The raw frame's calls, on the null devices.
void rawCall(void* context, int index) {
    bench::rawCall(static_cast<Bench*>(context)->null, index);
}

// The calls of the timed window messages.
void messageCall(void* context, int index) {
    bench::messageCall(*static_cast<bench::FedBench*>(context), index);
}

// The pairs of frames compared.
constexpr Pair kPairs[] = {{bench::kModule, bench::kRaw},
                           {bench::kRecorded, bench::kRaw},
                           {bench::kNull, bench::kRaw},
                           {bench::kRecorded, bench::kModule}};
constexpr Pair kFedPairs[] = {{bench::kFed0, bench::kFedRaw},
                              {bench::kFed1, bench::kFedRaw},
                              {bench::kFed4, bench::kFedRaw},
                              {bench::kFed1, bench::kFed0},
                              {bench::kFed4, bench::kFed0}};
constexpr Pair kFramedPairs[] = {{bench::kFramedFrame, bench::kFramedRaw},
                                 {bench::kFramedFed, bench::kFramedRaw},
                                 {bench::kFramedFrame, bench::kFramedFed},
                                 {bench::kFramedNull, bench::kFramedRaw}};
constexpr int kPairCount = sizeof kPairs / sizeof *kPairs;
constexpr int kFedPairCount = sizeof kFedPairs / sizeof *kFedPairs;
constexpr int kFramedPairCount = sizeof kFramedPairs / sizeof *kFramedPairs;

double* newScratch(long n) {
    return static_cast<double*>(malloc(sizeof(double) * static_cast<size_t>(n)));
}

void report(Bench& b, const Options& o, const long long* ticks, double cyclesPerUs) {
    const long n = o.iterations;
    double* scratch = newScratch(n);
    if (!scratch)
        return;
    printf("bench %s %d-bit, %ld iterations, time stamp counter at %.4f GHz\n", o.label,
           static_cast<int>(sizeof(void*) * 8), n, cyclesPerUs / 1000);
    bench::reportFrames({bench::kFrameNames, kPairs, kPairCount}, ticks, n, cyclesPerUs, scratch);
    bench::printCyclesOf("Record alone", ticks + bench::kRecordRow * n, n, cyclesPerUs, scratch);
    printf("failed keyboard reads: module %lu, recorded %lu, raw %lu, null %lu; events sent "
           "%lu; recorder: %lu polls, %lu events, error %d\n",
           b.module.failures, b.recorded.failures, b.raw.failedReads, b.null.failedReads,
           b.module.sink.events, b.recorder.Polls(), b.recorder.Events(), b.recorder.Error());
    if (o.calls)
        reportCalls({"raw calls", bench::kRawCallNames, bench::kRawCalls, rawCall, &b}, n / 4,
                    cyclesPerUs, scratch);
    free(scratch);
}

void reportFed(bench::FedBench& f, const Options& o, const long long* ticks,
               const long long* messageTicks, double cyclesPerUs) {
    const long n = o.iterations;
    double* scratch = newScratch(n);
    if (!scratch)
        return;
    printf("%s %s %d-bit, %ld iterations\n", f.keys ? "key events mode" : "message-fed mode",
           o.label, static_cast<int>(sizeof(void*) * 8), n);
    // The key events' frames are compared as the clicks' are.
    bench::reportFrames(
        {f.keys ? bench::kKeyFrameNames : bench::kFedFrameNames, kFedPairs, kFedPairCount}, ticks,
        n, cyclesPerUs, scratch);
    bench::reportMessages(f, messageTicks, n, cyclesPerUs, scratch);
    if (o.calls && !f.keys)
        reportCalls(
            {"message calls", bench::kMessageCallNames, bench::kMessageCalls, messageCall, &f},
            n / 4, cyclesPerUs, scratch);
    free(scratch);
}

void reportFramed(const bench::FramedBench& f, const Options& o, const long long* ticks,
                  double cyclesPerUs) {
    const long n = o.iterations;
    double* scratch = newScratch(n);
    if (!scratch)
        return;
    printf("frame from messages %s %d-bit, %ld iterations\n", o.label,
           static_cast<int>(sizeof(void*) * 8), n);
    bench::reportFrames({bench::kFramedFrameNames, kFramedPairs, kFramedPairCount}, ticks, n,
                        cyclesPerUs, scratch);
    printf("failed keyboard reads: fed %lu, frame %lu; events sent fed %lu, frame %lu\n",
           f.fed.failures, f.frame.failures, f.fed.sink.events, f.frame.sink.events);
    free(scratch);
}

bool parseCount(const char* text, long& value) {
    char* end = nullptr;
    value = strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= 0;
}

bool isFrameKind(const char* kind) {
    return !strcmp(kind, "module") || !strcmp(kind, "recorded") || !strcmp(kind, "raw") ||
           !strcmp(kind, "fed4") || !strcmp(kind, "keys4") || !strcmp(kind, "fed") ||
           !strcmp(kind, "frame") || !strcmp(kind, "none");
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
        if (!strcmp(arg, "--record") && hasValue) {
            o.recording = argv[++i];
            continue;
        }
        if (!strcmp(arg, "--calls")) {
            o.calls = true;
            continue;
        }
        if (!strcmp(arg, "--mark-frames")) {
            o.markFrames = true;
            continue;
        }
        if (!strcmp(arg, "--only") && i + 2 < argc && isFrameKind(argv[i + 1]) &&
            parseCount(argv[i + 2], o.onlyFrames)) {
            o.only = argv[i + 1];
            i += 2;
            continue;
        }
        return false;
    }
    return o.recording && (o.only || o.iterations >= kMinIterations);
}

long long* newTicks(int rows, long iterations) {
    return static_cast<long long*>(
        malloc(sizeof(long long) * static_cast<size_t>(rows) * static_cast<size_t>(iterations)));
}

// The message-fed mode's devices, on the free store: a frame larger than a page of the stack
// needs the C runtime's stack probe (__chkstk), which the MSVC-ABI build does not link.
template <class Devices> struct OnTheHeap {
    OnTheHeap() = default;
    OnTheHeap(const OnTheHeap&) = delete;
    OnTheHeap& operator=(const OnTheHeap&) = delete;
    ~OnTheHeap() { delete devices; }
    Devices* const devices = new Devices;
};
using FedDevices = OnTheHeap<bench::FedBench>;
using FramedDevices = OnTheHeap<bench::FramedBench>;

// The message-fed mode's frames, as many as the default mode's, on devices opened for them:
// fed clicks, or with `keys` key messages.
int measureFed(Bench& b, const Options& o, HINSTANCE instance, HWND window, double cyclesPerUs,
               bool keys) {
    FedDevices devices;
    bench::FedBench& f = *devices.devices;
    long long* ticks = newTicks(bench::kRows, o.iterations);
    long long* messageTicks = newTicks(bench::kMessageRows, o.iterations);
    int status = 1;
    if (!ticks || !messageTicks) {
        fprintf(stderr, "out of memory\n");
    } else if (!bench::openFed(f, instance, window, b.raw, keys)) {
        fprintf(stderr, "the message-fed devices could not be opened\n");
    } else {
        bench::FedFrames warm(f, 0, nullptr);
        bench::warmUp(warm, o.warmup);
        for (bench::ModuleHost& host : f.fed)
            host.failures = host.sink.events = 0;
        bench::FedFrames frames(f, o.iterations, messageTicks);
        bench::timeFrames(frames, o.iterations, ticks);
        reportFed(f, o, ticks, messageTicks, cyclesPerUs);
        status = 0;
    }
    bench::closeFed(f);
    free(ticks);
    free(messageTicks);
    return status;
}

// Polls made from the messages, as many as the default mode's, on devices opened for them.
int measureFramed(Bench& b, const Options& o, HINSTANCE instance, HWND window, double cyclesPerUs) {
    FramedDevices devices;
    bench::FramedBench& f = *devices.devices;
    long long* ticks = newTicks(bench::kRows, o.iterations);
    int status = 1;
    if (!ticks) {
        fprintf(stderr, "out of memory\n");
    } else if (!bench::openFramed(f, instance, window, b.raw, b.null)) {
        fprintf(stderr, "the devices of the polls made from the messages could not be opened\n");
    } else {
        bench::FramedFrames frames(f);
        bench::warmUp(frames, o.warmup);
        f.fed.failures = f.frame.failures = f.fed.sink.events = f.frame.sink.events = 0;
        bench::timeFrames(frames, o.iterations, ticks);
        reportFramed(f, o, ticks, cyclesPerUs);
        status = 0;
    }
    bench::closeFramed(f);
    free(ticks);
    return status;
}

// Frames of every kind untimed, then the timed iterations; then the message-fed mode's, and
// the polls made from the messages.
int measure(Bench& b, const Options& o, HINSTANCE instance, HWND window) {
    bench::BenchFrames frames(b, o.iterations);
    bench::warmUp(frames, o.warmup);
    b.module.failures = b.recorded.failures = b.raw.failedReads = b.null.failedReads = 0;
    b.module.sink.events = 0;
    long long* ticks = newTicks(bench::kRows, o.iterations);
    if (!ticks) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    const Calibration calibration;
    bench::timeFrames(frames, o.iterations, ticks);
    const double cyclesPerUs = calibration.cyclesPerUs();
    report(b, o, ticks, cyclesPerUs);
    free(ticks);
    fflush(stdout);
    if (measureFed(b, o, instance, window, cyclesPerUs, false) != 0)
        return 1;
    fflush(stdout);
    if (measureFed(b, o, instance, window, cyclesPerUs, true) != 0)
        return 1;
    fflush(stdout);
    return measureFramed(b, o, instance, window, cyclesPerUs);
}

// One frame of the kind --only names; with --mark-frames between two requests that mark it
// in the server's trace.
void onlyFrame(Bench& b, bench::FedBench& fed, bench::FramedBench& framed, const Options& o) {
    if (o.markFrames)
        GetQueueStatus(QS_ALLINPUT);
    if (!strcmp(o.only, "fed4") || !strcmp(o.only, "keys4")) {
        bench::feedFour(fed);
        bench::runFedFrame(fed, bench::kFed4);
    } else if (!strcmp(o.only, "fed")) {
        bench::runFramedFrame(framed, bench::kFramedFed);
    } else if (!strcmp(o.only, "frame")) {
        bench::runFramedFrame(framed, bench::kFramedFrame);
    } else if (strcmp(o.only, "none") != 0) {
        int frame = bench::kRaw;
        for (int kind = 0; kind < bench::kFrames; ++kind)
            if (!strcmp(o.only, bench::kFrameNames[kind]))
                frame = kind;
        bench::runFrame(b, frame);
    }
    if (o.markFrames)
        GetQueueStatus(QS_ALLINPUT);
}

// The frames of one kind alone, each after the messages, as in the timed loop.
int runOnly(Bench& b, const Options& o, HINSTANCE instance, HWND window) {
    const bool keys = strcmp(o.only, "keys4") == 0;
    const bool fed = keys || strcmp(o.only, "fed4") == 0;
    const bool framed = !strcmp(o.only, "fed") || !strcmp(o.only, "frame");
    FedDevices fedDevices;
    bench::FedBench& f = *fedDevices.devices;
    FramedDevices framedDevices;
    bench::FramedBench& g = *framedDevices.devices;
    if ((fed && !bench::openFed(f, instance, window, b.raw, keys)) ||
        (framed && !bench::openFramed(g, instance, window, b.raw, b.null))) {
        fprintf(stderr, "the message-fed devices could not be opened\n");
        bench::closeFed(f);
        bench::closeFramed(g);
        return 1;
    }
    for (long i = 0; i < o.onlyFrames; ++i) {
        bench::pumpMessages();
        onlyFrame(b, f, g, o);
    }
    if (fed)
        bench::closeFed(f);
    if (framed)
        bench::closeFramed(g);
    printf("ran %ld %s frames on thread %04lx\n", o.onlyFrames, o.only,
           static_cast<unsigned long>(GetCurrentThreadId()));
    return 0;
}

} // namespace

int bench::runBench(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fprintf(stderr,
                "usage: zordll_wine_bench --record SESSION [--iterations N (at least %ld)] "
                "[--warmup N] [--label TEXT] [--calls]\n"
                "       zordll_wine_bench --record SESSION --only "
                "module|recorded|raw|fed4|keys4|fed|frame|none N [--mark-frames]\n",
                kMinIterations);
        return 2;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HWND window = bench::openBenchWindow(instance);
    if (!window)
        return 1;
    Bench b;
    int status = 0;
    if (!bench::openBench(b, instance, window, options.recording)) {
        fprintf(stderr, "the devices or the recording could not be opened\n");
        status = 1;
    } else if (!bench::stampPlatformCalls(b.raw.keyboard, b.raw.mouse) ||
               !bench::stampMessageCalls()) {
        fprintf(stderr, "the platform calls cannot be timed\n");
        status = 1;
    } else if (options.only) {
        status = runOnly(b, options, instance, window);
    } else {
        status = measure(b, options, instance, window);
    }
    fflush(stdout);
    bench::closeBench(b);
    DestroyWindow(window);
    return status;
}
