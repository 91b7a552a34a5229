#include "Host.h"

#include "Output.h"

namespace winhost {

void PrintingSink::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    emit("event %u %d %u", code, value, modifiers);
}

void pollDevice(Host& host) {
    if (host.paused)
        return;
    const int gain = host.device.GainKeyBoardState();
    if (gain != host.lastGain)
        emit("gain %d", gain);
    host.lastGain = gain;
    host.device.DealMouse();
    host.recorder.Record();
}

} // namespace winhost
