// The frames of polls made from the window's messages (CKBManager::SetFrameFromMessages)
// against the frame of the plain message-fed mode and the raw frame.
#pragma once

#include "BenchFrames.h"

namespace bench {

// raw, null: the raw frame on the default part's devices, and its control; fed:
// GainKeyBoardState and DealMouse of a device whose keyboard manager is in the message-fed
// mode, nothing waiting; frame: the same on a device of its own whose manager also makes its
// polls from the messages. Both managers get every message of the window, as a host's window
// procedure gives them.
enum FramedFrame { kFramedRaw, kFramedNull, kFramedFed, kFramedFrame };
extern const char* const kFramedFrameNames[kFrames];

struct FramedBench {
    ModuleHost fed, frame;
    RawDevices* raw;
    RawDevices* null;
};

// Opens the devices of the fed and the frame frames for the window, starts their managers'
// mode with a move to where the pointer is, and has the window give them its messages.
bool openFramed(FramedBench& f, HINSTANCE instance, HWND window, RawDevices& raw, RawDevices& null);
// Ends the managers' mode and releases their devices.
void closeFramed(FramedBench& f);
void runFramedFrame(FramedBench& f, int frame);

class FramedFrames final : public FrameKinds {
public:
    explicit FramedFrames(FramedBench& f) : m_f(f) {}
    void run(int frame) override { runFramedFrame(m_f, frame); }

private:
    FramedBench& m_f;
};

} // namespace bench
