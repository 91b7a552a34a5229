// The frames of the keyboard manager's message-fed mode: a module frame whose manager has 0, 1
// or 4 transitions waiting, against the raw frame; and the window messages that feed a
// manager, timed one at a time. The same for key events: a manager asked for key events and
// text, with 0, 1 or 4 key events waiting, and its key messages.
#pragma once

#include "BenchFrames.h"

namespace bench {

// raw: the raw frame; fed0, fed1, fed4: GainKeyBoardState and DealMouse of a device whose
// keyboard manager is in the message-fed mode, with 0, 1 or 4 transitions waiting (each its
// own device and manager).
enum FedFrame { kFedRaw, kFed0, kFed1, kFed4 };
extern const char* const kFedFrameNames[kFrames];
// The same frames of the managers fed key messages: raw, keys0, keys1, keys4.
extern const char* const kKeyFrameNames[kFrames];

// The messages timed, in this order, on a manager of their own: a press of the left button,
// which takes the mouse capture; a press of the right one, the left still down; WM_MOUSEMOVE,
// which the manager ignores; the release of the right button; the release of the left one,
// the last button down, which gives the capture back. For key events: a key's press, its
// auto-repeat, the character it types (WM_CHAR), WM_MOUSEMOVE and the key's release.
enum Message { kPressFirst, kPressSecond, kIgnoredMove, kReleaseSecond, kReleaseLast, kMessages };

// The rows of cycles FedFrames fills besides timeFrames's, `iterations` values each: each
// message's time, then its own time, outside its platform calls; -1 in the iterations in
// which the messages were not timed.
constexpr int messageRow(int message) {
    return message;
}
constexpr int ownMessageRow(int message) {
    return kMessages + message;
}
constexpr int kMessageRows = 2 * kMessages;

struct FedBench {
    ModuleHost fed[3]; // fed0, fed1, fed4
    CKBManager messages;
    RawDevices* raw; // the raw frame's devices
    HWND window;
    bool keys = false;     // the managers are fed key messages, not clicks
    bool fed1Down = false; // the left button, or the key, of fed1's manager
};

// Opens a device for each fed frame and starts their managers' mode, and that of the manager
// of the timed messages, for the window, asking them for key events and text with `keys`; the
// raw frame runs on `raw`.
bool openFed(FedBench& f, HINSTANCE instance, HWND window, RawDevices& raw, bool keys = false);
// Ends the managers' mode and releases the devices.
void closeFed(FedBench& f);

// The messages each fed frame's manager gets before it: none, one (a press or a release of
// the left button, or of a key, in turn), or a press and a release twice (feedFour alone).
void feedFrames(FedBench& f);
void feedFour(FedBench& f);
void runFedFrame(FedBench& f, int frame);

// The fed frames: before them, every other iteration, when no button of another manager is
// down and no window has the capture, the timed messages; then feedFrames, untimed.
class FedFrames final : public FrameKinds {
public:
    // `messageTicks` receives the message rows, `iterations` values each.
    FedFrames(FedBench& f, long iterations, long long* messageTicks)
        : m_f(f), m_iterations(iterations), m_ticks(messageTicks) {}
    void prepare(long i) override;
    void run(int frame) override { runFedFrame(m_f, frame); }

private:
    FedBench& m_f;
    long m_iterations;
    long long* m_ticks;
};

// The platform calls the keyboard manager makes for the timed messages, for timing them
// apart: call `index` of kMessageCalls, through user32 (not the timing wrappers).
constexpr int kMessageCalls = 5;
extern const char* const kMessageCallNames[kMessageCalls];
void messageCall(FedBench& f, int index);

// The timed messages' cycles and own cycles, and what the fed frames delivered.
void reportMessages(const FedBench& f, const long long* messageTicks, long n, double cyclesPerUs,
                    double* scratch);

} // namespace bench
