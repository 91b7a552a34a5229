/* zor_ctesthost: the C test host, a window whose input comes through the C interface, driven
 * from stdin and reporting on stdout with the C++ test host's protocol (tests/winhost), so that
 * the end-to-end scenarios run against it unchanged. Usage:
 *   zor_ctesthost [--title T] [--x X] [--y Y] [--width W] [--height H] [--precision N]
 *                 [--messages 0|1] [--extra-buttons 0|1] [--poll-ms MS] [--poll-marks 0|1]
 *                 [--between-ms MS] [--timeout SECONDS] [--record SESSION-FILE]
 * Prints "lifecycle ok" once the DLL it runs with answers with the header's version, then
 * "ready <hwnd> <client x y width height> <pointer bits> <foreground> <double-click time>",
 * then the core's lines (chost.h), "msg <name> <wParam> <lParam> <time>" for the button,
 * horizontal wheel, focus and capture messages of its window, "cursor <x> <y>" for the
 * command "cursor" and "between <count>" for "between", the messages traced while it handled
 * messages for --between-ms between a poll and its recording. Plain C99 on the Win32 API and
 * the C library. */
#include "chost.h"

#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define WM_HOST_COMMAND (WM_APP + 1) /* lParam: a malloc'ed command line */

typedef struct Options {
    const char* title;
    int x, y, width, height;
    int pollMs;
    int timeoutSeconds;
    CHostOptions host;
} Options;

static CHost g_host;
static int g_between;                 /* handling messages between a poll and its recording */
static unsigned long g_tracedBetween; /* messages traced meanwhile */
static const char kClassName[] = "ZorCTestHostWindow";
static const DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

static void writeLine(void* context, const char* line) {
    (void)context;
    fputs(line, stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static void emit(const char* line) {
    writeLine(NULL, line);
}

/* Bounds keep the window's corners and the time limit in range of their arithmetic. */
static int parseInt(const char* text, long min, long max, int* value) {
    char* end = NULL;
    long parsed;
    errno = 0;
    parsed = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < min || parsed > max)
        return 0;
    *value = (int)parsed;
    return 1;
}

static int parseOption(const char* name, const char* value, Options* o) {
    const struct {
        const char* name;
        int* field;
        long min, max;
    } ints[] = {{"--x", &o->x, -32768, 32767},
                {"--y", &o->y, -32768, 32767},
                {"--width", &o->width, 1, 32767},
                {"--height", &o->height, 1, 32767},
                {"--precision", &o->host.precision, INT_MIN, INT_MAX},
                {"--messages", &o->host.messages, 0, 1},
                {"--extra-buttons", &o->host.extraButtons, 0, 1},
                {"--poll-ms", &o->pollMs, 1, 1000},
                {"--poll-marks", &o->host.pollMarks, 0, 1},
                {"--between-ms", &o->host.betweenMs, 0, 1000},
                {"--timeout", &o->timeoutSeconds, 0, 86400}};
    size_t i;
    if (!strcmp(name, "--title")) {
        o->title = value;
        return 1;
    }
    if (!strcmp(name, "--record")) {
        o->host.record = value;
        return 1;
    }
    for (i = 0; i < sizeof ints / sizeof ints[0]; ++i)
        if (!strcmp(name, ints[i].name))
            return parseInt(value, ints[i].min, ints[i].max, ints[i].field);
    return 0;
}

static int parseOptions(int argc, char** argv, Options* o) {
    int i;
    if (argc % 2 == 0)
        return 0;
    for (i = 1; i + 1 < argc; i += 2)
        if (!parseOption(argv[i], argv[i + 1], o))
            return 0;
    return 1;
}

static void traceMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    static const struct {
        UINT message;
        const char* name;
    } traced[] = {{WM_LBUTTONDOWN, "lbuttondown"},      {WM_LBUTTONUP, "lbuttonup"},
                  {WM_LBUTTONDBLCLK, "lbuttondblclk"},  {WM_RBUTTONDOWN, "rbuttondown"},
                  {WM_RBUTTONUP, "rbuttonup"},          {WM_RBUTTONDBLCLK, "rbuttondblclk"},
                  {WM_MBUTTONDOWN, "mbuttondown"},      {WM_MBUTTONUP, "mbuttonup"},
                  {WM_MBUTTONDBLCLK, "mbuttondblclk"},  {WM_XBUTTONDOWN, "xbuttondown"},
                  {WM_XBUTTONUP, "xbuttonup"},          {WM_XBUTTONDBLCLK, "xbuttondblclk"},
                  {WM_MOUSEHWHEEL, "mousehwheel"},      {WM_SETFOCUS, "setfocus"},
                  {WM_KILLFOCUS, "killfocus"},          {WM_ACTIVATEAPP, "activateapp"},
                  {WM_CAPTURECHANGED, "capturechanged"}};
    char line[128];
    size_t i;
    for (i = 0; i < sizeof traced / sizeof traced[0]; ++i)
        if (traced[i].message == message) {
            snprintf(line, sizeof line, "msg %s %llx %llx %lu", traced[i].name,
                     (unsigned long long)wParam, (unsigned long long)(ULONG_PTR)lParam,
                     (unsigned long)GetMessageTime());
            emit(line);
            g_host.traced = 1;
            g_tracedBetween += g_between;
        }
}

/* The commands of the window's side: "cursor", where the system has the pointer now, which
 * the next poll reads. Returns 1 for "quit", as chost_command does. */
static int runCommand(const char* line) {
    if (!strcmp(line, "between")) {
        char reply[64];
        snprintf(reply, sizeof reply, "between %lu", g_tracedBetween);
        emit(reply);
        return 0;
    }
    if (!strcmp(line, "cursor")) {
        POINT at = {0, 0};
        char reply[64];
        GetCursorPos(&at);
        snprintf(reply, sizeof reply, "cursor %ld %ld", (long)at.x, (long)at.y);
        emit(reply);
        return 0;
    }
    return chost_command(&g_host, line);
}

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    traceMessage(message, wParam, lParam);
    chost_window_message(&g_host, window, message, wParam, lParam);
    switch (message) {
    case WM_HOST_COMMAND:
        if (runCommand((const char*)lParam))
            PostQuitMessage(0);
        free((void*)lParam);
        return 0;
    /* Alt alone would enter the menu loop, which stops the host's own loop. */
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static HWND createWindow(HINSTANCE instance, const Options* o) {
    WNDCLASSA windowClass;
    RECT frame;
    HWND window;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassA(&windowClass))
        return NULL;
    frame.left = o->x;
    frame.top = o->y;
    frame.right = o->x + o->width;
    frame.bottom = o->y + o->height;
    AdjustWindowRect(&frame, kStyle, FALSE);
    window = CreateWindowExA(0, kClassName, o->title, kStyle, frame.left, frame.top,
                             frame.right - frame.left, frame.bottom - frame.top, NULL, NULL,
                             instance, NULL);
    if (!window)
        return NULL;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    BringWindowToTop(window);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    SetFocus(window);
    return window;
}

static void postLine(HWND target, const char* line) {
    const size_t size = strlen(line) + 1;
    char* copy = (char*)malloc(size);
    if (!copy)
        return;
    memcpy(copy, line, size);
    if (!PostMessageA(target, WM_HOST_COMMAND, 0, (LPARAM)copy))
        free(copy);
}

static DWORD WINAPI readCommands(LPVOID target) {
    char line[512];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        postLine((HWND)target, line);
    }
    postLine((HWND)target, "quit");
    return 0;
}

/* Dispatches what is queued; 0 once the quit message arrives. */
static int pumpMessages(void) {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            return 0;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 1;
}

/* Handles the window's messages and commands for `ms` milliseconds between a poll and its
 * recording, as a host that handles its events there; a quit message is left for the main
 * loop. */
static void handleMessagesFor(void* context, uint32_t ms) {
    const DWORD start = GetTickCount();
    DWORD waited;
    (void)context;
    g_between = 1;
    for (waited = 0; waited < ms; waited = GetTickCount() - start) {
        MSG message;
        if (!PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, NULL, FALSE, ms - waited, QS_ALLINPUT);
            continue;
        }
        if (message.message == WM_QUIT) {
            PostQuitMessage((int)message.wParam);
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    g_between = 0;
}

/* Polls every --poll-ms milliseconds and handles messages in between, until "quit" (1) or
 * the time limit (0). */
static int runLoop(const Options* o) {
    const DWORD start = GetTickCount();
    const DWORD limit = (DWORD)o->timeoutSeconds * 1000;
    DWORD next = start;
    while (pumpMessages()) {
        const DWORD now = GetTickCount();
        if (now - start >= limit)
            return 0;
        if ((LONG)(next - now) <= 0) {
            chost_frame(&g_host);
            next = now + (DWORD)o->pollMs;
        } else {
            MsgWaitForMultipleObjects(0, NULL, FALSE, next - now, QS_ALLINPUT);
        }
    }
    return 1;
}

static int fail(const char* what) {
    char line[128];
    snprintf(line, sizeof line, "error %s %lu", what, (unsigned long)GetLastError());
    emit(line);
    return 1;
}

static void emitReady(HWND window) {
    RECT client;
    POINT origin = {0, 0};
    uint32_t doubleClick = 0;
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    zordll_input_double_click_time(g_host.input, &doubleClick);
    chost_printf(&g_host, "ready %llu %ld %ld %ld %ld %u %d %u",
                 (unsigned long long)(ULONG_PTR)window, (long)origin.x, (long)origin.y,
                 (long)client.right, (long)client.bottom, (unsigned)(8 * sizeof(void*)),
                 GetForegroundWindow() == window ? 1 : 0, (unsigned)doubleClick);
}

int main(int argc, char** argv) {
    Options o;
    uint32_t version = 0;
    HINSTANCE instance = GetModuleHandleA(NULL);
    HWND window;
    HANDLE reader;
    const char* failure;
    int quit;
    memset(&o, 0, sizeof o);
    o.title = "zor_ctesthost";
    o.x = o.y = 100;
    o.width = 400;
    o.height = 300;
    o.pollMs = 5;
    o.timeoutSeconds = 120;
    _setmode(_fileno(stdout), _O_BINARY);
    if (!parseOptions(argc, argv, &o))
        return fail("usage");
    if (zordll_get_version(&version) != ZORDLL_OK || version != ZORDLL_VERSION ||
        !GetModuleHandleA("ZORDll.dll"))
        emit("lifecycle fail version");
    else
        emit("lifecycle ok");
    window = createWindow(instance, &o);
    if (!window)
        return fail("window");
    failure = chost_open(&g_host, &o.host, window, instance, writeLine, NULL);
    if (failure)
        return fail(failure);
    g_host.between = handleMessagesFor;
    reader = CreateThread(NULL, 0, readCommands, window, 0, NULL);
    if (!reader)
        return fail("reader");
    CloseHandle(reader);
    emitReady(window);
    quit = runLoop(&o);
    chost_close(&g_host);
    emit(quit ? "bye" : "timeout");
    return quit ? 0 : 2;
}
