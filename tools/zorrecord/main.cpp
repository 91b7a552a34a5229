// zorrecord: records the input the module reads in a window of its own into a session file,
// for zorreplay and the replay library. Windows only; the Win32 API and the C and C++ libraries
// only. Its file's name may be in any script: it takes its arguments as wide characters.
//   zorrecord [--precision N] [--seconds S] [--polled | --extra-buttons] SESSION-FILE
//   zorrecord --help
// Its keyboard manager is fed the window's messages and asked for key events, sticky keys and
// text, so that the recording holds every press and release, every key event and every
// character, also those between two polls (--polled: the thread's key state alone, as a host
// that does not feed it). Records until the window is closed, Esc is pressed in it or S
// seconds have passed, then prints how many polls and events it saw. Exit status: 0 recorded, 1 the
// recording or the window failed, 2 the command line is wrong.
#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/ZORRecorder.h>

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "usage: zorrecord [--precision N] [--seconds S] [--polled | --extra-buttons] SESSION-FILE\n";
const char kHelp[] =
    "Usage: zorrecord [--precision N] [--seconds S] [--polled | --extra-buttons] SESSION-FILE\n"
    "Opens a window with the input module attached and records every poll's input into\n"
    "SESSION-FILE, in the session format, until the window is closed, Esc is pressed in it\n"
    "or S seconds have passed; then prints how many polls and events it saw and the\n"
    "zorreplay command that replays the file.\n"
    "\n"
    "  --precision N  movement threshold in pixels the device is set up with (default 0)\n"
    "  --seconds S    stop after S seconds, at most 86400 (0, the default: when the window\n"
    "                 is closed)\n"
    "  --polled       do not feed the keyboard manager the window's messages: the buttons\n"
    "                 are the thread's state at each poll, and a click between two polls is\n"
    "                 not seen (by default every press and release is recorded, where and\n"
    "                 when the window received it, and so is every key event, every tap\n"
    "                 and every character typed)\n"
    "  --extra-buttons  also record X1, X2 and the horizontal wheel\n"
    "  --help         show this help\n"
    "\n"
    "The session format is described in the package, in\n"
    "share/doc/ZORDll/docs/session-format.md; zorreplay, in the Linux package, replays\n"
    "the file.\n"
    "Exit status: 0 recorded, 1 the recording or the window failed, 2 the command line is\n"
    "wrong.\n";
constexpr DWORD kPollMs = 5;    // the frame loop's period
constexpr DWORD kTitleMs = 250; // how often the window's title shows the counts

struct Options {
    int precision = 0;
    long seconds = 0; // 0: until the window is closed
    const char* path = nullptr;
    bool help = false;
    bool polled = false;
    bool extraButtons = false;
};

// The keyboard manager the window procedure feeds, unless --polled.
CKBManager* g_fed = nullptr;

bool parseNumber(const char* text, long min, long max, long& out) {
    char* end = nullptr;
    errno = 0;
    const long value = strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max)
        return false;
    out = value;
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        long value = 0;
        const bool precision = !strcmp(argv[i], "--precision");
        if ((precision || !strcmp(argv[i], "--seconds")) && i + 1 < argc &&
            parseNumber(argv[i + 1], precision ? INT_MIN : 0, precision ? INT_MAX : 86400, value)) {
            if (precision)
                options.precision = static_cast<int>(value);
            else
                options.seconds = value;
            ++i;
        } else if (!strcmp(argv[i], "--help")) {
            options.help = true;
        } else if (!strcmp(argv[i], "--polled") && !options.extraButtons) {
            options.polled = true;
        } else if (!strcmp(argv[i], "--extra-buttons") && !options.polled) {
            options.extraButtons = true;
        } else if (argv[i][0] != '-' && !options.path) {
            options.path = argv[i];
        } else {
            return false;
        }
    }
    return options.help || options.path != nullptr;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_fed)
        g_fed->OnWindowMessage(window, message, wParam, lParam);
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        ::DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

HWND openWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "zorrecord";
    if (!::RegisterClassA(&windowClass))
        return nullptr;
    HWND window =
        ::CreateWindowA("zorrecord", "zorrecord", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                        CW_USEDEFAULT, 640, 480, nullptr, nullptr, instance, nullptr);
    if (window)
        ::SetForegroundWindow(window);
    return window;
}

// Handles what is queued; false once the window is gone.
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

void showCounts(HWND window, const ZORRecorder& recorder) {
    char title[96]; // room for two 20-digit counts
    sprintf(title, "zorrecord: %lu polls, %lu events (Esc stops)", recorder.Polls(),
            recorder.Events());
    ::SetWindowTextA(window, title);
}

// The frame loop: a poll every few milliseconds, until the window is closed (true) or the
// time is up or a write failed (false for the failed write).
bool record(HWND window, ZORInputDevice& input, ZORRecorder& recorder, long seconds) {
    const DWORD start = ::GetTickCount();
    DWORD lastTitle = start;
    while (pumpMessages()) {
        const DWORD now = ::GetTickCount();
        if (seconds > 0 && now - start >= static_cast<DWORD>(seconds) * 1000)
            break;
        input.GainKeyBoardState();
        input.DealMouse();
        if (!recorder.Record())
            return false;
        if (now - lastTitle >= kTitleMs) {
            showCounts(window, recorder);
            lastTitle = now;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
    }
    return true;
}

bool startInput(ZORInputDevice& input, ZORRecorder& recorder, CKBManager& keys, HWND window,
                HINSTANCE instance, int precision) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = recorder.Sink();
    init.pKBManager = &keys;
    init.nMousePrecision = precision;
    return input.Init(&init) == 0;
}

// Under Wine, the Linux path of a file named in UTF-8, from Wine's own kernel32 export; null
// elsewhere, or when the path has none. The caller frees it with HeapFree.
char* wineUnixPath(const char* path) {
    typedef char*(WINAPI * UnixFileName)(const WCHAR*);
    const UnixFileName unixFileName = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    WCHAR wide[MAX_PATH];
    if (!unixFileName || !::MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, MAX_PATH))
        return nullptr;
    return unixFileName(wide);
}

// Prints a path as one word of a POSIX shell command: quoted unless it needs no quotes.
void printShellWord(const char* word) {
    if (word[0] && strspn(word, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                "0123456789_+-=.,:/@%") == strlen(word)) {
        fputs(word, stdout);
        return;
    }
    putchar('\'');
    for (const char* c = word; *c; ++c) {
        if (*c == '\'')
            fputs("'\\''", stdout); // close the quotes, an escaped quote, open them again
        else
            putchar(*c);
    }
    putchar('\'');
}

// The command that replays the file. zorreplay runs on Linux: under Wine the hint names the
// file's Linux path, so that it can be pasted into a shell; on Windows it says to copy it.
void printReplayHint(const Options& options) {
    char* unixPath = wineUnixPath(options.path);
    printf("Replay with: zorreplay --precision %d --double-click %u %s", options.precision,
           ::GetDoubleClickTime(), options.extraButtons ? "--extra-buttons " : "");
    printShellWord(unixPath ? unixPath : options.path);
    putchar('\n');
    if (unixPath)
        ::HeapFree(::GetProcessHeap(), 0, unixPath);
    else
        printf("(zorreplay runs on Linux: copy %s there and name its path there)\n", options.path);
}

int finish(const Options& options, ZORRecorder& recorder, bool recorded) {
    const bool closed = recorder.Close();
    if (!recorded || !closed) {
        fprintf(stderr, "zorrecord: cannot write %s: %s\n", options.path,
                strerror(recorder.Error()));
        return 1;
    }
    printf("zorrecord: %lu polls, %lu events recorded into %s\n", recorder.Polls(),
           recorder.Events(), options.path);
    printReplayHint(options);
    return 0;
}

// The command line's arguments in UTF-8, which the recorder takes its file's name in; the
// narrow arguments of main would be in the system's code page.
std::vector<std::string> utf8Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        std::string argument(size > 0 ? size_t(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, &argument[0], size, nullptr, nullptr);
        argument.resize(argument.size() - 1);
        arguments.push_back(argument);
    }
    return arguments;
}

int run(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        fputs(kUsage, stderr);
        return 2;
    }
    if (options.help) {
        fputs(kHelp, stdout);
        return 0;
    }
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    CKBManager keys;
    if (options.extraButtons)
        keys.SetExtraButtons(true);
    if (!options.polled) {
        keys.SetKeyEvents(true);
        keys.SetStickyKeys(true);
        keys.SetTextInput(true);
        g_fed = &keys;
    }
    const HWND window = openWindow(instance);
    ZORRecorder recorder;
    ZORInputDevice input;
    if (!window || !startInput(input, recorder, keys, window, instance, options.precision)) {
        fprintf(stderr, "zorrecord: the %s could not be set up\n",
                window ? "input module" : "window");
        return 1;
    }
    if (!recorder.Open(options.path, &input, &keys)) {
        fprintf(stderr, "zorrecord: cannot write %s: %s\n", options.path,
                strerror(recorder.Error()));
        return 1;
    }
    printf("zorrecord: recording into %s; close the window or press Esc to stop\n", options.path);
    fflush(stdout);
    const bool recorded = record(window, input, recorder, options.seconds);
    return finish(options, recorder, recorded);
}

} // namespace

// The wide-character entry point (-municode), so that every name on the command line arrives.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments = utf8Arguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(&argument[0]);
    pointers.push_back(nullptr);
    return run(argc, pointers.data());
}
