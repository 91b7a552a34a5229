#include "Host.h"

#include "Output.h"

namespace winhost {

void PrintingSink::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    emit("event %u %d %u", code, value, modifiers);
    sent = true;
}

size_t downCodes(const char* state, char (&down)[256 * 3]) {
    static constexpr char kDigits[] = "0123456789abcdef";
    size_t length = 0; // every code down: up to two digits and a comma or the end each
    for (int code = 0; code < 256; ++code) {
        if (!(state[code] & 0x80))
            continue;
        if (length)
            down[length++] = ',';
        if (code >= 0x10)
            down[length++] = kDigits[code >> 4];
        down[length++] = kDigits[code & 0xF];
    }
    down[length] = '\0';
    if (!length) {
        down[0] = '-';
        down[1] = '\0';
    }
    return length;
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

// Handles the window's messages and commands for `ms` milliseconds, as a host that handles its
// events between DealMouse and Record; a quit message is left for the main loop.
void handleMessagesFor(Host& host, DWORD ms) {
    host.between = true;
    const DWORD start = ::GetTickCount();
    for (DWORD waited = 0; waited < ms; waited = ::GetTickCount() - start) {
        MSG message;
        if (!::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - waited, QS_ALLINPUT);
            continue;
        }
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    host.between = false;
}

// "keys <poll> <codes>": the scan codes the poll's read has down, after each read with a key
// down and the first after one (codes "-").
void printKeys(Host& host) {
    char down[256 * 3];
    const size_t length = downCodes(host.device.GetKeyStatePtr(), down);
    if (length || host.keysDown)
        emit("keys %lu %s", host.polls, down);
    host.keysDown = length != 0;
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
    if (host.options.printKeys)
        printKeys(host);
    host.device.DealMouse();
    if (host.options.betweenMs)
        handleMessagesFor(host, static_cast<DWORD>(host.options.betweenMs));
    host.recorder.Record();
    markPoll(host);
}

} // namespace winhost
