// The frames the benchmark times: the module's, the module's with the recorder, and the same
// platform calls made directly, twice; and the clock they are timed with.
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

// The processor's time stamp counter: cycles at a constant rate, read without a system call.
inline long long cycles() {
    return static_cast<long long>(__builtin_ia32_rdtsc());
}

void runFrame(Bench& b, int frame);

// The rows of cycles timeFrames fills, `iterations` values each: each frame's time, the
// recorded frame's Record alone, each frame's own time, outside the platform calls, and its
// own pieces between them (PlatformStamps.h; -1 in a frame that made other calls).
constexpr int kRecordRow = kFrames;
constexpr int ownRow(int frame) {
    return kFrames + 1 + frame;
}
constexpr int pieceRow(int frame, int piece) {
    return 2 * kFrames + 1 + frame * kPieces + piece;
}
constexpr int kRows = pieceRow(kFrames, 0);

// Times every frame once in each iteration, after the window's messages, in an order that
// goes through all 24 orders of the four frames in turn: ticks[row * iterations + i] is the
// row's cycles in iteration i.
void timeFrames(Bench& b, long iterations, long long* ticks);

} // namespace bench
