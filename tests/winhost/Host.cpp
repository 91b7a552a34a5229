#include "Host.h"

#include "Output.h"

namespace winhost {

void PrintingSink::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    emit("event %u %d %u", code, value, modifiers);
    sent = true;
}

namespace {

// Marks the end of a poll that delivered something or that messages came before, with the
// poll's number: every event between two marks is that poll's, every message before a mark
// reached the window before it.
void markPoll(Host& host) {
    if (!host.options.pollMarks || !(host.sink.sent || host.traced))
        return;
    emit("polled %lu", host.polls);
    host.sink.sent = false;
    host.traced = false;
}

} // namespace

void pollDevice(Host& host) {
    if (host.paused)
        return;
    const int gain = host.device.GainKeyBoardState();
    if (gain != host.lastGain)
        emit("gain %d", gain);
    host.lastGain = gain;
    ++host.polls;
    host.device.DealMouse();
    host.recorder.Record();
    markPoll(host);
}

} // namespace winhost
