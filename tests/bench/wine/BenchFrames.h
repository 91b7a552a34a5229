// The frames the benchmark times: the module's, the module's with the recorder, and the same
// platform calls made directly, twice; the loop that times four kinds of frame; and the clock
// they are timed with.
#pragma once

#include "PlatformStamps.h"
#include "RawFrame.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/ZORRecorder.h>

namespace bench {

class QuietSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int, int, unsigned int) override { ++events; }
    unsigned long events = 0;
};

// A device set up as a host sets it up, with a sink that only counts.
struct ModuleHost {
    QuietSink sink;
    CKBManager keys;
    ZORInputDevice device;
    unsigned long failures = 0; // GainKeyBoardState results other than 0
};

// Opens the host's device for the window, its events going to `sink`.
bool openModule(ModuleHost& host, ZORInputSink* sink, HINSTANCE instance, HWND window);
// GainKeyBoardState and DealMouse.
void moduleFrame(ModuleHost& host);

// module: GainKeyBoardState and DealMouse; recorded: the same on a device of its own, whose
// events go through a recorder, and Record; raw: the platform calls of a module frame made
// directly; null: the raw frame again on devices of its own, the control.
enum Frame { kModule, kRecorded, kRaw, kNull, kFrames };
extern const char* const kFrameNames[kFrames];

struct Bench {
    ModuleHost module;
    ModuleHost recorded;
    ZORRecorder recorder{&recorded.sink};
    long long recordCycles = 0; // of the last recorded frame's Record alone
    RawDevices raw, null;
};

// Opens the devices of every frame for the window; the recorded frame records into
// `recording`.
bool openBench(Bench& b, HINSTANCE instance, HWND window, const char* recording);
void closeBench(Bench& b);

void runFrame(Bench& b, int frame);

// The processor's time stamp counter: cycles at a constant rate, read without a system call.
inline long long cycles() {
    return static_cast<long long>(__builtin_ia32_rdtsc());
}

// The rows of cycles timeFrames fills, `iterations` values each: each frame's time, a row the
// frames may fill themselves (the recorded frame's Record alone), each frame's own time,
// outside the platform calls, and its own pieces between them (PlatformStamps.h; -1 in a
// frame that made other calls).
constexpr int kRecordRow = kFrames;
constexpr int ownRow(int frame) {
    return kFrames + 1 + frame;
}
constexpr int pieceRow(int frame, int piece) {
    return 2 * kFrames + 1 + frame * kPieces + piece;
}
constexpr int kRows = pieceRow(kFrames, 0);

// Four kinds of frame, timed together.
class FrameKinds {
public:
    // Untimed, in iteration i, after the window's messages and before the frames.
    virtual void prepare(long i) { (void)i; }
    virtual void run(int frame) = 0;
    // Untimed, after the frames of iteration i, with the rows timeFrames fills.
    virtual void finish(long i, long long* ticks) { (void)i, (void)ticks; }

protected:
    ~FrameKinds() = default;
};

// The module's frames, the recorded and raw ones and the null control.
class BenchFrames final : public FrameKinds {
public:
    BenchFrames(Bench& b, long iterations) : m_b(b), m_iterations(iterations) {}
    void run(int frame) override { runFrame(m_b, frame); }
    void finish(long i, long long* ticks) override;

private:
    Bench& m_b;
    long m_iterations;
};

// `count` iterations of every frame, untimed, after the window's messages and `prepare`.
void warmUp(FrameKinds& kinds, long count);

// Times every frame once in each iteration, after the window's messages, in an order that
// goes through all 24 orders of the four frames in turn: ticks[row * iterations + i] is the
// row's cycles in iteration i.
void timeFrames(FrameKinds& kinds, long iterations, long long* ticks);

} // namespace bench
