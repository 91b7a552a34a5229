#include "FedFrames.h"

#include "BenchReport.h"

#include "../../../src/platform/talutil/KeyEvents.h"

#include <stdio.h>

namespace bench {

namespace {

// Client coordinates as a mouse message's lParam carries them: near where the pointer rests
// and moves (the benchmark's window has its client area at the screen's (100, 100), and the
// pointer is at (300, 250) or on a square beside it).
LPARAM client(int x, int y) {
    // x fills the low 16 bits and y the high ones: client(195, 145) is 145 << 16 | 195, or
    // 0x009100C3. The mask keeps a negative x from spilling its sign bits into y.
    return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                               (static_cast<unsigned>(x) & 0xFFFF));
}
const LPARAM kPlaceA = client(195, 145), kPlaceB = client(205, 155), kPlaceC = client(200, 150);

struct TimedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A key message's lParam: one repeat, the scan code, the previous-state bit of an auto-repeat
// or a release, the transition bit of a release.
constexpr LPARAM keyParam(unsigned scan, bool down, bool repeat) {
    return static_cast<LPARAM>(1u | scan << 16 | (repeat || !down ? 1u << 30 : 0u) |
                               (down ? 0u : 1u << 31));
}
constexpr unsigned kScanA = 0x1E;

const TimedMessage kTimedMessages[kMessages] = {{WM_LBUTTONDOWN, 0, kPlaceC},
                                                {WM_RBUTTONDOWN, 0, kPlaceC},
                                                {WM_MOUSEMOVE, 0, client(201, 151)},
                                                {WM_RBUTTONUP, 0, kPlaceC},
                                                {WM_LBUTTONUP, 0, kPlaceC}};
const TimedMessage kTimedKeyMessages[kMessages] = {{WM_KEYDOWN, 'A', keyParam(kScanA, true, false)},
                                                   {WM_KEYDOWN, 'A', keyParam(kScanA, true, true)},
                                                   {WM_CHAR, 'a', keyParam(kScanA, true, false)},
                                                   {WM_MOUSEMOVE, 0, client(201, 151)},
                                                   {WM_KEYUP, 'A', keyParam(kScanA, false, false)}};

// The rows' names in the report, in the order of the messages: "message NAME", then
// "own message NAME".
const char* const kMessageRowNames[kMessageRows] = {
    "message press-first",      "message press-second",     "message ignored-move",
    "message release-second",   "message release-last",     "own message press-first",
    "own message press-second", "own message ignored-move", "own message release-second",
    "own message release-last"};
const char* const kKeyMessageRowNames[kMessageRows] = {
    "message key-press",      "message key-repeat",    "message character",
    "message ignored-move",   "message key-release",   "own message key-press",
    "own message key-repeat", "own message character", "own message ignored-move",
    "own message key-release"};

void send(CKBManager& keys, HWND window, UINT msg, LPARAM lParam, WPARAM wParam = 0) {
    keys.OnWindowMessage(window, msg, wParam, lParam);
}

void sendKey(CKBManager& keys, HWND window, bool down) {
    send(keys, window, down ? WM_KEYDOWN : WM_KEYUP, keyParam(kScanA, down, false), 'A');
}

// A manager of the keys' frames is asked for key events and text.
bool askForKeys(CKBManager& keys, bool ask) {
    return !ask || (keys.SetKeyEvents(true) && keys.SetTextInput(true));
}

// The first message starts the manager's mode for the window.
bool startMode(CKBManager& keys, HWND window) {
    send(keys, window, WM_MOUSEMOVE, kPlaceC);
    return keys.IsWindowMessageMode();
}

} // namespace

const char* const kFedFrameNames[kFrames] = {"raw", "fed0", "fed1", "fed4"};
const char* const kKeyFrameNames[kFrames] = {"raw", "keys0", "keys1", "keys4"};

bool openFed(FedBench& f, HINSTANCE instance, HWND window, RawDevices& raw, bool keys) {
    f.raw = &raw;
    f.window = window;
    f.keys = keys;
    for (ModuleHost& host : f.fed)
        if (!openModule(host, &host.sink, instance, window) || !askForKeys(host.keys, keys) ||
            !startMode(host.keys, window))
            return false;
    return askForKeys(f.messages, keys) && startMode(f.messages, window);
}

void closeFed(FedBench& f) {
    f.messages.EndWindowMessageMode();
    for (ModuleHost& host : f.fed) {
        host.keys.EndWindowMessageMode();
        host.device.Release();
    }
}

void feedFrames(FedBench& f) {
    if (f.keys)
        sendKey(f.fed[1].keys, f.window, !f.fed1Down);
    else
        send(f.fed[1].keys, f.window, f.fed1Down ? WM_LBUTTONUP : WM_LBUTTONDOWN, kPlaceA);
    f.fed1Down = !f.fed1Down;
    feedFour(f);
}

void feedFour(FedBench& f) {
    const LPARAM places[] = {kPlaceA, kPlaceB};
    for (const LPARAM at : places) {
        if (f.keys) {
            sendKey(f.fed[2].keys, f.window, true);
            sendKey(f.fed[2].keys, f.window, false);
            continue;
        }
        send(f.fed[2].keys, f.window, WM_LBUTTONDOWN, at);
        send(f.fed[2].keys, f.window, WM_LBUTTONUP, at);
    }
}

void runFedFrame(FedBench& f, int frame) {
    if (frame == kFedRaw)
        rawFrame(*f.raw);
    else
        moduleFrame(f.fed[frame - kFed0]);
}

// The timed messages come before the frames' own, which leave the capture to the fed managers
// until their frames' Refresh gives it back (since 1.2.1): while fed1's button is down, its
// manager holds it, and the messages are not timed.
void FedFrames::prepare(long i) {
    const bool timed = !m_f.fed1Down && !GetCapture();
    const TimedMessage* messages = m_f.keys ? kTimedKeyMessages : kTimedMessages;
    for (int message = 0; message < kMessages; ++message) {
        long long all = -1, own = -1;
        if (timed) {
            const long long start = cycles();
            startFrame(start);
            send(m_f.messages, m_f.window, messages[message].msg, messages[message].lParam,
                 messages[message].wParam);
            const long long end = cycles();
            Pieces pieces;
            all = end - start;
            own = all - endFrame(end, pieces);
        }
        if (m_ticks) {
            m_ticks[messageRow(message) * m_iterations + i] = all;
            m_ticks[ownMessageRow(message) * m_iterations + i] = own;
        }
    }
    // Taken as a poll takes them; its Refresh gives back the capture the last release left,
    // without which no later iteration times the messages.
    while (m_f.messages.NextTransition(nullptr)) {
    }
    CKBKeyEvent taken;
    while (CKBNextKeyEvent(&m_f.messages, &taken)) {
    }
    m_f.messages.Refresh();
    feedFrames(m_f);
}

const char* const kMessageCallNames[kMessageCalls] = {
    "GetKeyState", "GetMessageTime", "ClientToScreen", "GetCapture", "SetCapture, ReleaseCapture"};

void messageCall(FedBench& f, int index) {
    POINT at = {200, 150};
    switch (index) {
    case 0:
        GetKeyState(VK_SHIFT);
        break;
    case 1:
        GetMessageTime();
        break;
    case 2:
        ClientToScreen(f.window, &at);
        break;
    case 3:
        GetCapture();
        break;
    default:
        SetCapture(f.window);
        ReleaseCapture();
    }
}

void reportMessages(const FedBench& f, const long long* messageTicks, long n, double cyclesPerUs,
                    double* scratch) {
    long timed = 0;
    for (long i = 0; i < n; ++i)
        timed += messageTicks[i] >= 0;
    printf("window messages timed in %ld iterations: cycles per message\n", timed);
    const char* const* names = f.keys ? kKeyMessageRowNames : kMessageRowNames;
    for (int row = 0; row < kMessageRows; ++row)
        printCyclesOf(names[row], messageTicks + row * n, n, cyclesPerUs, scratch);
    const char* const* frames = f.keys ? kKeyFrameNames : kFedFrameNames;
    printf("failed keyboard reads: %s %lu, %s %lu, %s %lu; events sent %s %lu, %s %lu, %s %lu; "
           "transitions dropped %lu, key events dropped %lu\n",
           frames[1], f.fed[0].failures, frames[2], f.fed[1].failures, frames[3], f.fed[2].failures,
           frames[1], f.fed[0].sink.events, frames[2], f.fed[1].sink.events, frames[3],
           f.fed[2].sink.events,
           f.fed[1].keys.DroppedTransitions() + f.fed[2].keys.DroppedTransitions(),
           f.fed[1].keys.DroppedKeyEvents() + f.fed[2].keys.DroppedKeyEvents());
}

} // namespace bench
