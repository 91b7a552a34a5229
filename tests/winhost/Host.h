// The test host's state: its windows, the input device under test, the keyboard manager and
// the sink the device reports to. Everything here is used on the window thread only.
#pragma once

#include <ZORDll/ZORInput.h>
#include <ZORDll/ZORRecorder.h>

#include <TalUtil/KBManager.h>

namespace winhost {

struct Options {
    const char* title = "zor_testhost"; // text options point into the command line
    int x = 100;                        // client area, screen coordinates
    int y = 100;
    int width = 400;
    int height = 300;
    int precision = 0;
    int messages = 0;             // 1: the window's messages feed the keyboard manager
    int extraButtons = 0;         // 1: the manager reports the X buttons and horizontal wheel
    int keyEvents = 0;            // 1: the manager reports key events (SetKeyEvents)
    int stickyKeys = 0;           // 1: it keeps every tap for GainKeyBoardState
    int textInput = 0;            // 1: it reports the characters typed
    int traceKeys = 0;            // 1: the keyboard's messages are traced too
    int printKeys = 0;            // 1: "keys <poll> <codes>" after a read with keys down
    int frameFromMessages = 0;    // 1: each poll made from the window's messages
    int pollMs = 5;               // time between polls
    int pollMarks = 0;            // 1: "polled" after a poll that sent events or saw messages
    int betweenMs = 0;            // messages handled this long between DealMouse and Record
    int timeoutSeconds = 120;     // the host ends itself after this long
    const char* record = nullptr; // session file to record the polls into, if any
};

// Prints every event as "event <code> <value> <modifiers>".
class PrintingSink : public ZORInputSink {
public:
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override;

    bool sent = false; // an event was printed since the last poll mark
};

struct Host {
    Options options;
    HWND main = nullptr;
    HWND other = nullptr; // the window that takes the foreground on "steal"
    CKBManager keys;
    PrintingSink sink;
    ZORInputDevice device;
    ZORRecorder recorder{&sink};
    bool paused = false;             // no polling while set
    bool traced = false;             // a message was traced since the last poll mark
    bool between = false;            // handling messages between DealMouse and Record
    unsigned long tracedBetween = 0; // messages traced while `between`
    int lastGain = 1;        // last GainKeyBoardState result reported; 1 before the first poll
    bool keysDown = false;   // the last read printed had keys down
    unsigned long polls = 0; // made so far: the recording's numbers, 1 for the first
};

// One poll: the keyboard, then the mouse events. Reports a change of the keyboard result
// as "gain <result>", with --print-keys 1 the scan codes the read has down, handles messages
// for --between-ms, records the poll when a recording runs and, with --poll-marks 1, marks it
// "polled <number>" when it sent events or messages came before it.
void pollDevice(Host& host);

// The scan codes `state` has down, in hexadecimal, joined by commas ("-" for none), into
// `down`; how many characters they took (0 for none).
size_t downCodes(const char* state, char (&down)[256 * 3]);

// The whole program, called by the entry point with the command line's arguments; returns
// the exit status.
int runHost(int argc, char** argv);

} // namespace winhost
