#include "Commands.h"

#include "Lifecycle.h"
#include "Output.h"
#include "Window.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace winhost {

namespace {

constexpr char kBlanks[] = " \t";
constexpr char kOtherSuffix[] = "-other";

// One word of a command line, not terminated: it ends where a blank or the line does.
struct Word {
    const char* text;
    size_t length;
};

bool same(const Word& word, const char* text) {
    return strlen(text) == word.length && !strncmp(word.text, text, word.length);
}

// The words of a command line, one at a time.
class Args {
public:
    explicit Args(const char* line) : m_next(line) {}

    // False at the end of the line.
    bool next(Word& word) {
        m_next += strspn(m_next, kBlanks);
        if (*m_next == '\0')
            return false;
        word = {m_next, strcspn(m_next, kBlanks)};
        m_next += word.length;
        return true;
    }

private:
    const char* m_next;
};

// A scan code in hexadecimal; false when the word is not a byte.
bool parseScanCode(const Word& word, unsigned char& code) {
    char* end = nullptr;
    const unsigned long value = strtoul(word.text, &end, 16);
    if (end != word.text + word.length || value > 0xFF)
        return false;
    code = static_cast<unsigned char>(value);
    return true;
}

// The rest of the line as scan codes; false when any is not a byte.
struct ScanCodes {
    unsigned char codes[256];
    int count = 0;

    bool read(Args& args) {
        Word word;
        while (args.next(word))
            if (count == 256 || !parseScanCode(word, codes[count++]))
                return false;
        return true;
    }
};

void isKeyDown(Host& host, Args& args) {
    ScanCodes keys;
    if (!keys.read(args))
        return emit("error scancodes");
    emit("iskeydown %d", host.device.IsKeyDown(keys.codes, keys.count));
}

void isDown(Host& host, Args& args) {
    ScanCodes keys;
    if (!keys.read(args) || keys.count != 1)
        return emit("error scancode");
    emit("isdown %d", host.device.IsDown(keys.codes[0]));
}

// A poll of its own: "keyboard <result> <scan codes down, or ->".
void pollKeyboard(Host& host, Args&) {
    const int result = host.device.GainKeyBoardState();
    char down[256 * 3];
    downCodes(host.device.GetKeyStatePtr(), down);
    emit("keyboard %d %s", result, down);
}

// What the module saw at its last poll: "sync <x> <y> <IMF_ bits> <IsFullEndDoubleButtonDown>".
void sync(Host& host, Args&) {
    const struct {
        unsigned char vk;
        unsigned int bit;
    } held[] = {{VK_LBUTTON, IMF_LBUTTON}, {VK_RBUTTON, IMF_RBUTTON}, {VK_MBUTTON, IMF_MBUTTON},
                {VK_CONTROL, IMF_CONTROL}, {VK_SHIFT, IMF_SHIFT},     {VK_MENU, IMF_ALT}};
    unsigned int bits = 0;
    for (const auto& key : held)
        if (host.keys.IsDown(key.vk))
            bits |= key.bit;
    const POINT* cursor = host.device.GetCursorPos();
    emit("sync %ld %ld %u %d", static_cast<long>(cursor->x), static_cast<long>(cursor->y), bits,
         host.device.IsFullEndDoubleButtonDown());
}

// Where the system has the pointer now, which the next poll reads: "cursor <x> <y>".
void cursor(Host&, Args&) {
    POINT at = {0, 0};
    ::GetCursorPos(&at);
    emit("cursor %ld %ld", static_cast<long>(at.x), static_cast<long>(at.y));
}

// How many transitions the message-fed mode could not keep: "dropped <count>".
void dropped(Host& host, Args&) {
    emit("dropped %lu", host.keys.DroppedTransitions());
}

void steal(Host& host, Args&) {
    if (!host.other) {
        const RECT area = {620, 460, 820, 610};
        char title[256];
        const size_t length = strlen(host.options.title);
        if (length + sizeof kOtherSuffix > sizeof title)
            return emit("error title");
        memcpy(title, host.options.title, length);
        memcpy(title + length, kOtherSuffix, sizeof kOtherSuffix);
        host.other = createHostWindow(::GetModuleHandleA(nullptr), title, area, nullptr);
    }
    emit("steal %d", host.other && bringToForeground(host.other) ? 1 : 0);
}

void back(Host& host, Args&) {
    emit("back %d", bringToForeground(host.main) ? 1 : 0);
}

void mouseMode(Host& host, Args& args) {
    Word mode = {"", 0};
    args.next(mode);
    if (!same(mode, "abs") && !same(mode, "rel"))
        return emit("error mousemode");
    const bool set = host.device.SetMouseMode(same(mode, "abs"));
    emit("mousemode %d %d", set ? 1 : 0, host.device.IsMouseAbs());
}

// "mousestate <hr> <x> <y> <z> <buttons>", bit i of buttons for button i down.
void mouseState(Host& host, Args&) {
    const long result = host.device.GainMouseState();
    ZORMousePos pos = {0, 0, 0};
    host.device.GetMousePos(&pos);
    unsigned int buttons = 0;
    for (int button = 0; button < 8; ++button)
        if (host.device.IsMSDown(button))
            buttons |= 1u << button;
    emit("mousestate %lx %ld %ld %ld %u", static_cast<unsigned long>(result),
         static_cast<long>(pos.x), static_cast<long>(pos.y), static_cast<long>(pos.z), buttons);
}

// How many traced messages came while the host handled messages between DealMouse and
// Record: "between <count>".
void between(Host& host, Args&) {
    emit("between %lu", host.tracedBetween);
}

// "endmode": the keyboard manager leaves the message-fed mode, as when the window goes; the
// next message starts it again.
void endMode(Host& host, Args&) {
    host.keys.EndWindowMessageMode();
    emit("endmode");
}

// "extrabuttons 0|1": SetExtraButtons; replies "extrabuttons <result>".
void extraButtons(Host& host, Args& args) {
    Word on = {"", 0};
    args.next(on);
    if (!same(on, "0") && !same(on, "1"))
        return emit("error extrabuttons");
    emit("extrabuttons %d", host.keys.SetExtraButtons(same(on, "1")) ? 1 : 0);
}

// "reopen": starts the recording afresh in the --record file, its polls counted from 1 again;
// replies "reopen <1 or 0>".
void reopen(Host& host, Args&) {
    const bool open =
        host.options.record && host.recorder.Open(host.options.record, &host.device, &host.keys);
    host.polls = 0;
    emit("reopen %d", open ? 1 : 0);
}

void pause(Host& host, Args&) {
    host.paused = true;
    emit("paused");
}

void resume(Host& host, Args&) {
    host.paused = false;
    emit("resumed");
}

void lifecycle(Host&, Args&) {
    reportLifecycle();
}

void quit(Host&, Args&) {
    ::PostQuitMessage(0);
}

// How "die" ends the host, each without closing the recording.
enum class Death { Terminate, Crash };

// A crash nothing handles ends the process at once with the exception's code, as in a host
// that writes its own crash report, instead of waiting on the system's debugger: Wine starts
// winedbg for it, which does not always come back.
LONG WINAPI endOnCrash(EXCEPTION_POINTERS*) {
    return EXCEPTION_EXECUTE_HANDLER;
}

// Ends the process a few polls from now, wherever the window thread then is: recording a poll
// or not.
DWORD WINAPI dieSoon(LPVOID how) {
    ::Sleep(20 + ::GetTickCount() % 40);
    if (static_cast<Death>(reinterpret_cast<INT_PTR>(how)) == Death::Terminate)
        ::TerminateProcess(::GetCurrentProcess(), 3);
    // An access violation that nothing handles: the write to a page no one may touch.
    void* page = ::VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    *static_cast<volatile char*>(page) = 1;
    return 0;
}

// "die exit|terminate|crash": replies "dying <polls recorded>", then ends the process
// without closing the recording. exit calls ExitProcess at once, between two polls;
// terminate (TerminateProcess) and crash (an access violation) come from a thread of their
// own a few polls later.
void die(Host& host, Args& args) {
    Word how = {"", 0};
    args.next(how);
    if (!same(how, "exit") && !same(how, "terminate") && !same(how, "crash"))
        return emit("error die");
    emit("dying %lu", host.recorder.Polls());
    if (same(how, "exit"))
        ::ExitProcess(4);
    const Death death = same(how, "terminate") ? Death::Terminate : Death::Crash;
    if (death == Death::Crash)
        ::SetUnhandledExceptionFilter(endOnCrash);
    HANDLE thread = ::CreateThread(
        nullptr, 0, dieSoon, reinterpret_cast<LPVOID>(static_cast<INT_PTR>(death)), 0, nullptr);
    if (thread)
        ::CloseHandle(thread);
}

struct Command {
    const char* name;
    void (*run)(Host&, Args&);
};

constexpr Command kCommands[] = {
    {"iskeydown", isKeyDown},
    {"isdown", isDown},
    {"poll", pollKeyboard},
    {"sync", sync},
    {"cursor", cursor},
    {"dropped", dropped},
    {"steal", steal},
    {"back", back},
    {"mousemode", mouseMode},
    {"mousestate", mouseState},
    {"between", between},
    {"endmode", endMode},
    {"extrabuttons", extraButtons},
    {"reopen", reopen},
    {"pause", pause},
    {"resume", resume},
    {"lifecycle", lifecycle},
    {"quit", quit},
    {"die", die},
};

void postLine(HWND target, const char* line) {
    const size_t size = strlen(line) + 1;
    char* copy = static_cast<char*>(malloc(size));
    if (!copy)
        return;
    memcpy(copy, line, size);
    if (!::PostMessageA(target, WM_HOST_COMMAND, 0, reinterpret_cast<LPARAM>(copy)))
        free(copy);
}

DWORD WINAPI readCommands(LPVOID target) {
    char line[512];
    while (fgets(line, sizeof line, stdin)) {
        line[strcspn(line, "\r\n")] = '\0';
        postLine(static_cast<HWND>(target), line);
    }
    postLine(static_cast<HWND>(target), "quit");
    return 0;
}

} // namespace

bool startCommandReader(HWND target) {
    HANDLE thread = ::CreateThread(nullptr, 0, readCommands, target, 0, nullptr);
    if (!thread)
        return false;
    ::CloseHandle(thread);
    return true;
}

void runCommand(Host& host, const char* line) {
    Args args(line);
    Word name = {"", 0};
    args.next(name);
    for (const Command& command : kCommands)
        if (same(name, command.name))
            return command.run(host, args);
    emit("error unknown %s", line);
}

} // namespace winhost
