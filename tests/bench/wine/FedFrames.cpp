/*
 * Feeds button messages to the keyboard managers of three module devices and times five messages
 * on a fourth manager that has no device. After openFed, prepare runs before an iteration's frames
 * and gives the managers the transitions that runFedFrame's frames then find waiting; closeFed
 * ends the mode before releasing each device. Own times rely on the wrappers of PlatformStamps.h
 * being in place, since they are what remains once the wrapped calls' cycles are taken off.
 */
#include "FedFrames.h"

#include "BenchReport.h"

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
    LPARAM lParam;
};

// The order must follow enum Message, whose values index this table and the rows. Presses and
// releases balance, so a full run leaves no button down.
const TimedMessage kTimedMessages[kMessages] = {{WM_LBUTTONDOWN, kPlaceC},
                                                {WM_RBUTTONDOWN, kPlaceC},
                                                {WM_MOUSEMOVE, client(201, 151)},
                                                {WM_RBUTTONUP, kPlaceC},
                                                {WM_LBUTTONUP, kPlaceC}};

// The rows' names in the report, in the order of the messages: "message NAME", then
// "own message NAME".
const char* const kMessageRowNames[kMessageRows] = {
    "message press-first",      "message press-second",     "message ignored-move",
    "message release-second",   "message release-last",     "own message press-first",
    "own message press-second", "own message ignored-move", "own message release-second",
    "own message release-last"};

void send(CKBManager& keys, HWND window, UINT msg, LPARAM lParam) {
    keys.OnWindowMessage(window, msg, 0, lParam);
}

// The first message starts the manager's mode for the window.
bool startMode(CKBManager& keys, HWND window) {
    send(keys, window, WM_MOUSEMOVE, kPlaceC);
    return keys.IsWindowMessageMode();
}

} // namespace

const char* const kFedFrameNames[kFrames] = {"raw", "fed0", "fed1", "fed4"};

bool openFed(FedBench& f, HINSTANCE instance, HWND window, RawDevices& raw) {
    f.raw = &raw;
    f.window = window;
    // A failure returns at once and leaves the hosts before it open; the callers run closeFed
    // after a failure too.
    for (ModuleHost& host : f.fed)
        if (!openModule(host, &host.sink, instance, window) || !startMode(host.keys, window))
            return false;
    return startMode(f.messages, window);
}

void closeFed(FedBench& f) {
    f.messages.EndWindowMessageMode();
    for (ModuleHost& host : f.fed) {
        host.keys.EndWindowMessageMode();
        host.device.Release();
    }
}

void feedFrames(FedBench& f) {
    send(f.fed[1].keys, f.window, f.fed1Down ? WM_LBUTTONUP : WM_LBUTTONDOWN, kPlaceA);
    f.fed1Down = !f.fed1Down;
    feedFour(f);
}

void feedFour(FedBench& f) {
    const LPARAM places[] = {kPlaceA, kPlaceB};
    for (const LPARAM at : places) {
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

void FedFrames::prepare(long i) {
    feedFrames(m_f);
    // As fed1Down starts false, the first call presses and is not timed, the second releases and
    // is. A button still down on fed1 could hold the capture that the timed press takes and the
    // last release gives back.
    const bool timed = !m_f.fed1Down && !GetCapture();
    for (int message = 0; message < kMessages; ++message) {
        long long all = -1, own = -1;
        if (timed) {
            const long long start = cycles();
            startFrame(start);
            send(m_f.messages, m_f.window, kTimedMessages[message].msg,
                 kTimedMessages[message].lParam);
            const long long end = cycles();
            Pieces pieces;
            // end is read before endFrame runs, so that bookkeeping stays out of the time. If a
            // message takes 900 cycles, 600 of them inside wrapped calls, all is 900 and own is
            // 300.
            all = end - start;
            own = all - endFrame(end, pieces);
        }
        // The warm-up passes a null m_ticks: the messages are sent as usual, but nothing is
        // stored.
        if (m_ticks) {
            m_ticks[messageRow(message) * m_iterations + i] = all;
            m_ticks[ownMessageRow(message) * m_iterations + i] = own;
        }
    }
    // Empties the manager's transitions, which no frame consumes, so that they do not pile up over
    // the iterations.
    while (m_f.messages.NextTransition(nullptr)) {
    }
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
    for (int row = 0; row < kMessageRows; ++row)
        printCyclesOf(kMessageRowNames[row], messageTicks + row * n, n, cyclesPerUs, scratch);
    printf("failed keyboard reads: fed0 %lu, fed1 %lu, fed4 %lu; events sent fed0 %lu, fed1 %lu, "
           "fed4 %lu; transitions dropped %lu\n",
           f.fed[0].failures, f.fed[1].failures, f.fed[2].failures, f.fed[0].sink.events,
           f.fed[1].sink.events, f.fed[2].sink.events,
           f.fed[1].keys.DroppedTransitions() + f.fed[2].keys.DroppedTransitions());
}

} // namespace bench
