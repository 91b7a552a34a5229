/*
 * Opens the devices behind four kinds of frame, runs the frames, and times them side by side.
 * warmUp runs a FrameKinds untimed; timeFrames then brackets each run with startFrame and
 * endFrame, so that the cycles of the platform calls can be taken off the frame's total. Results
 * go into one flat array that the caller provides, with room for kRows rows of `iterations`
 * values.
 */
#include "BenchFrames.h"

#include "BenchWindow.h"

namespace bench {

bool openModule(ModuleHost& host, ZORInputSink* sink, HINSTANCE instance, HWND window) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = sink;
    init.pKBManager = &host.keys;
    return host.device.Init(&init) == 0;
}

void moduleFrame(ModuleHost& host) {
    if (host.device.GainKeyBoardState() != 0)
        ++host.failures;
    host.device.DealMouse();
}

namespace {

// The n-th of the 24 orders of four frames: the factorial number system's digits pick each
// frame among those left.
void orderOf(long n, int order[kFrames]) {
    int left[kFrames] = {0, 1, 2, 3};
    int count = kFrames;
    for (int slot = 0; slot < kFrames; ++slot) {
        // For n = 9: 9 % 4 picks 1 and leaves n = 2; 2 % 3 picks the last of {0, 2, 3}, which is
        // 3; then 0 and 2 follow, giving 1, 3, 0, 2.
        const int pick = static_cast<int>(n % count);
        n /= count;
        order[slot] = left[pick];
        for (int i = pick; i + 1 < count; ++i)
            left[i] = left[i + 1];
        --count;
    }
}

} // namespace

const char* const kFrameNames[kFrames] = {"module", "recorded", "raw", "null"};

bool openBench(Bench& b, HINSTANCE instance, HWND window, const char* recording) {
    // The recorder opens after the recorded device's Init, as it is handed that device. The first
    // failure skips the remaining steps.
    return openModule(b.module, &b.module.sink, instance, window) &&
           openModule(b.recorded, b.recorder.Sink(), instance, window) &&
           b.recorder.Open(recording, &b.recorded.device, &b.recorded.keys) &&
           openRawDevices(b.raw, instance, window) && openRawDevices(b.null, instance, window);
}

void closeBench(Bench& b) {
    b.recorder.Close();
    b.module.device.Release();
    b.recorded.device.Release();
    closeRawDevices(b.raw);
    closeRawDevices(b.null);
}

void runFrame(Bench& b, int frame) {
    switch (frame) {
    case kModule:
        moduleFrame(b.module);
        break;
    case kRecorded: {
        moduleFrame(b.recorded);
        // Record is timed apart here, yet its cycles also count in the recorded frame's total.
        const long long start = cycles();
        b.recorder.Record();
        b.recordCycles = cycles() - start;
        break;
    }
    case kRaw:
        rawFrame(b.raw);
        break;
    default:
        rawFrame(b.null);
    }
}

void BenchFrames::finish(long i, long long* ticks) {
    ticks[kRecordRow * m_iterations + i] = m_b.recordCycles;
}

void warmUp(FrameKinds& kinds, long count) {
    for (long i = 0; i < count; ++i) {
        pumpMessages();
        kinds.prepare(i);
        for (int frame = 0; frame < kFrames; ++frame)
            kinds.run(frame);
    }
}

void timeFrames(FrameKinds& kinds, long iterations, long long* ticks) {
    constexpr long kOrders = 24;
    for (long i = 0; i < iterations; ++i) {
        pumpMessages();
        kinds.prepare(i);
        int order[kFrames];
        orderOf(i % kOrders, order);
        for (const int frame : order) {
            const long long start = cycles();
            startFrame(start);
            kinds.run(frame);
            const long long end = cycles();
            Pieces pieces;
            // `end` is read before this call, so the bookkeeping in endFrame stays out of the
            // frame's time.
            const long long platform = endFrame(end, pieces);
            ticks[frame * iterations + i] = end - start;
            ticks[ownRow(frame) * iterations + i] = end - start - platform;
            // Pieces line up between frames only when the count is kPieces; otherwise the whole
            // set becomes -1, which the report skips.
            for (int piece = 0; piece < kPieces; ++piece)
                ticks[pieceRow(frame, piece) * iterations + i] =
                    pieces.count == kPieces ? pieces.cycles[piece] : -1;
        }
        kinds.finish(i, ticks);
    }
}

} // namespace bench
