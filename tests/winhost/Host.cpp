#include "Host.h"

#include "Output.h"

namespace winhost {

void PrintingSink::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    emit("event " + std::to_string(code) + " " + std::to_string(value) + " " +
         std::to_string(modifiers));
}

void pollDevice(Host& host) {
    if (host.paused)
        return;
    const int gain = host.device.GainKeyBoardState();
    if (gain != host.lastGain)
        emit("gain " + std::to_string(gain));
    host.lastGain = gain;
    host.device.DealMouse();
    host.recorder.Record();
}

} // namespace winhost
