#include "Commands.h"

#include "Lifecycle.h"
#include "Output.h"
#include "Window.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

namespace winhost {

namespace {

using Args = std::istringstream;

// Scan codes given in hexadecimal; false when any is not a byte.
bool readScanCodes(Args& args, std::vector<unsigned char>& codes) {
    unsigned int code = 0;
    while (args >> std::hex >> code) {
        if (code > 0xFF)
            return false;
        codes.push_back(static_cast<unsigned char>(code));
    }
    return args.eof();
}

void isKeyDown(Host& host, Args& args) {
    std::vector<unsigned char> codes;
    if (!readScanCodes(args, codes))
        return emit("error scancodes");
    const int result = host.device.IsKeyDown(codes.data(), static_cast<int>(codes.size()));
    emit("iskeydown " + std::to_string(result));
}

void isDown(Host& host, Args& args) {
    std::vector<unsigned char> codes;
    if (!readScanCodes(args, codes) || codes.size() != 1)
        return emit("error scancode");
    emit("isdown " + std::to_string(host.device.IsDown(codes[0])));
}

// A poll of its own: "keyboard <result> <scan codes down, or ->".
void pollKeyboard(Host& host, Args&) {
    const int result = host.device.GainKeyBoardState();
    const char* state = host.device.GetKeyStatePtr();
    std::string down;
    for (int code = 0; code < 256; ++code)
        if (state[code] & 0x80)
            down += (down.empty() ? "" : ",") + hex(static_cast<unsigned long>(code));
    emit("keyboard " + std::to_string(result) + " " + (down.empty() ? "-" : down));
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
    emit("sync " + std::to_string(cursor->x) + " " + std::to_string(cursor->y) + " " +
         std::to_string(bits) + " " + std::to_string(host.device.IsFullEndDoubleButtonDown()));
}

void steal(Host& host, Args&) {
    if (!host.other) {
        const RECT area = {620, 460, 820, 610};
        host.other = createHostWindow(::GetModuleHandleA(nullptr), host.options.title + "-other",
                                      area, nullptr);
    }
    emit(std::string("steal ") + (host.other && bringToForeground(host.other) ? "1" : "0"));
}

void back(Host& host, Args&) {
    emit(std::string("back ") + (bringToForeground(host.main) ? "1" : "0"));
}

void mouseMode(Host& host, Args& args) {
    std::string mode;
    args >> mode;
    if (mode != "abs" && mode != "rel")
        return emit("error mousemode");
    const bool set = host.device.SetMouseMode(mode == "abs");
    emit(std::string("mousemode ") + (set ? "1 " : "0 ") +
         std::to_string(host.device.IsMouseAbs()));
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
    emit("mousestate " + hex(static_cast<unsigned long>(result)) + " " + std::to_string(pos.x) +
         " " + std::to_string(pos.y) + " " + std::to_string(pos.z) + " " + std::to_string(buttons));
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
    const std::string failure = checkLifecycle();
    emit(failure.empty() ? "lifecycle ok" : "lifecycle fail " + failure);
}

void quit(Host&, Args&) {
    ::PostQuitMessage(0);
}

struct Command {
    const char* name;
    void (*run)(Host&, Args&);
};

constexpr Command kCommands[] = {
    {"iskeydown", isKeyDown}, {"isdown", isDown},         {"poll", pollKeyboard},
    {"sync", sync},           {"steal", steal},           {"back", back},
    {"mousemode", mouseMode}, {"mousestate", mouseState}, {"pause", pause},
    {"resume", resume},       {"lifecycle", lifecycle},   {"quit", quit},
};

void postLine(HWND target, const std::string& line) {
    auto* copy = new std::string(line);
    if (!::PostMessageA(target, WM_HOST_COMMAND, 0, reinterpret_cast<LPARAM>(copy)))
        delete copy;
}

DWORD WINAPI readCommands(LPVOID target) {
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\r\n")] = '\0';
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

void runCommand(Host& host, const std::string& line) {
    Args args(line);
    std::string name;
    args >> name;
    for (const Command& command : kCommands)
        if (name == command.name)
            return command.run(host, args);
    emit("error unknown " + line);
}

} // namespace winhost
