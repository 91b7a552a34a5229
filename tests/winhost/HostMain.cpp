// zor_testhost: a window with the input module attached, driven from stdin, reporting on
// stdout. Usage:
//   zor_testhost [--title T] [--x X] [--y Y] [--width W] [--height H] [--precision N]
//                [--messages 0|1] [--extra-buttons 0|1] [--key-events 0|1] [--sticky-keys 0|1]
//                [--text-input 0|1] [--trace-keys 0|1] [--print-keys 0|1]
//                [--frame-from-messages 0|1] [--poll-ms MS] [--poll-marks 0|1]
//                [--between-ms MS] [--timeout SECONDS] [--record SESSION-FILE]
// Prints "lifecycle ok", then "ready <hwnd> <client x y width height> <pointer bits>
// <foreground> <double-click time>" once the device is initialised, then "event <code> <value>
// <modifiers>" for every event, "msg <name> <wParam> <lParam> <time>" for the button, horizontal
// wheel, focus and capture messages of its window (MessageTrace.h) and one reply per command
// (see Commands.cpp).
// With --messages 1 the window procedure feeds every message of the window to the keyboard
// manager; --extra-buttons 1 asks the manager for the X buttons and the horizontal wheel
// (SetExtraButtons) before the window exists, and --key-events 1, --sticky-keys 1 and
// --text-input 1 the keyboard's settings; --trace-keys 1 traces the keyboard's messages too,
// and --print-keys 1 prints "keys <poll> <scan codes down>" after each keyboard read with a
// key down and the first one after (see Host.cpp); --frame-from-messages 1 makes each poll from
// the window's messages (SetFrameFromMessages); --poll-ms sets the time between polls (5 ms by
// default); --poll-marks 1 prints "polled <number>" after each poll that sent an event or
// followed a traced message (the polls are numbered from 1, as a recording's are), so that the
// driver sees which poll delivered what; --between-ms has each poll handle the window's
// messages and commands for that long between DealMouse and Record.
//
// It keeps to the Windows API and the C library, so that it builds with every toolchain of
// the module, the MSVC-ABI one included, which links no C++ runtime.
#include "Commands.h"
#include "Host.h"
#include "Lifecycle.h"
#include "Output.h"
#include "Window.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

namespace winhost {

namespace {

// Bounds keep the window's corners and the time limit in range of their arithmetic.
struct IntOption {
    const char* name;
    int Options::*field;
    long min, max;
};

constexpr IntOption kIntOptions[] = {
    {"--x", &Options::x, -32768, 32767},
    {"--y", &Options::y, -32768, 32767},
    {"--width", &Options::width, 1, 32767},
    {"--height", &Options::height, 1, 32767},
    {"--precision", &Options::precision, INT_MIN, INT_MAX},
    {"--messages", &Options::messages, 0, 1},
    {"--extra-buttons", &Options::extraButtons, 0, 1},
    {"--key-events", &Options::keyEvents, 0, 1},
    {"--sticky-keys", &Options::stickyKeys, 0, 1},
    {"--text-input", &Options::textInput, 0, 1},
    {"--trace-keys", &Options::traceKeys, 0, 1},
    {"--print-keys", &Options::printKeys, 0, 1},
    {"--frame-from-messages", &Options::frameFromMessages, 0, 1},
    {"--poll-ms", &Options::pollMs, 1, 1000},
    {"--poll-marks", &Options::pollMarks, 0, 1},
    {"--between-ms", &Options::betweenMs, 0, 1000},
    {"--timeout", &Options::timeoutSeconds, 0, 86400},
};

struct TextOption {
    const char* name;
    const char* Options::*field;
};

constexpr TextOption kTextOptions[] = {
    {"--title", &Options::title},
    {"--record", &Options::record},
};

bool parseInt(const char* text, const IntOption& option, int& value) {
    char* end = nullptr;
    errno = 0;
    const long parsed = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < option.min || parsed > option.max)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseOption(const char* name, const char* value, Options& options) {
    for (const TextOption& option : kTextOptions)
        if (!strcmp(name, option.name)) {
            options.*option.field = value;
            return true;
        }
    for (const IntOption& option : kIntOptions)
        if (!strcmp(name, option.name))
            return parseInt(value, option, options.*option.field);
    return false;
}

bool parseOptions(int argc, char** argv, Options& options) {
    if (argc % 2 == 0)
        return false;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!parseOption(argv[i], argv[i + 1], options))
            return false;
    return true;
}

bool initDevice(Host& host, HINSTANCE instance) {
    ZORInputInit init;
    init.hWnd = host.main;
    init.hInstance = instance;
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = host.recorder.Sink(); // forwards to host.sink, recording or not
    init.pKBManager = &host.keys;
    init.nMousePrecision = host.options.precision;
    return host.device.Init(&init) == 0;
}

// Dispatches what is queued; false once the quit message arrives.
bool pumpMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return false;
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    return true;
}

// Polls the device every --poll-ms milliseconds and handles messages in between, until
// "quit" (true) or the time limit (false).
bool runLoop(Host& host) {
    const DWORD start = ::GetTickCount();
    const DWORD limit = static_cast<DWORD>(host.options.timeoutSeconds) * 1000;
    DWORD next = start;
    while (pumpMessages()) {
        const DWORD now = ::GetTickCount();
        if (now - start >= limit)
            return false;
        if (static_cast<LONG>(next - now) <= 0) {
            pollDevice(host);
            next = now + static_cast<DWORD>(host.options.pollMs);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, next - now, QS_ALLINPUT);
        }
    }
    return true;
}

void emitReady(const Host& host) {
    const ClientArea area = clientArea(host.main);
    emit("ready %llu %ld %ld %ld %ld %u %d %u",
         static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(host.main)),
         static_cast<long>(area.x), static_cast<long>(area.y), static_cast<long>(area.width),
         static_cast<long>(area.height), static_cast<unsigned>(8 * sizeof(void*)),
         ::GetForegroundWindow() == host.main ? 1 : 0, ::GetDoubleClickTime());
}

int fail(const char* what) {
    const DWORD error = ::GetLastError();
    emit("error %s %lu", what, static_cast<unsigned long>(error));
    return 1;
}

// The window, in front, with the device bound to it; null, or what failed.
const char* setUp(Host& host, HINSTANCE instance) {
    const Options& options = host.options;
    const RECT area = {options.x, options.y, options.x + options.width, options.y + options.height};
    if (!registerWindowClass(instance))
        return "window-class";
    if (options.extraButtons && !host.keys.SetExtraButtons(true))
        return "extra-buttons";
    if ((options.keyEvents && !host.keys.SetKeyEvents(true)) ||
        (options.stickyKeys && !host.keys.SetStickyKeys(true)) ||
        (options.textInput && !host.keys.SetTextInput(true)))
        return "keys";
    if (options.frameFromMessages && !host.keys.SetFrameFromMessages(true))
        return "frame-from-messages";
    host.main = createHostWindow(instance, options.title, area, &host);
    if (!host.main)
        return "window";
    bringToForeground(host.main);
    if (!initDevice(host, instance))
        return "init";
    if (options.record && !host.recorder.Open(options.record, &host.device, &host.keys))
        return "record";
    return startCommandReader(host.main) ? nullptr : "reader";
}

} // namespace

int runHost(int argc, char** argv) {
    initOutput();
    Host host;
    if (!parseOptions(argc, argv, host.options))
        return fail("usage");
    reportLifecycle();
    if (const char* failure = setUp(host, ::GetModuleHandleA(nullptr)))
        return fail(failure);
    emitReady(host);

    const bool quit = runLoop(host);
    host.device.Release();
    emit(quit ? "bye" : "timeout");
    return quit ? 0 : 2;
}

} // namespace winhost
