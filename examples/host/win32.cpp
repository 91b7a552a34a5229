// zor_example_host: the README's minimal host as a Windows program. It opens a window, starts
// the input module for it and runs the frame loop until the window is closed, or for S
// seconds with --seconds S; the README's host prints every left click and every tap of space,
// also those that fall between two frames, as the window procedure (window-procedure.cpp)
// feeds its messages to the keyboard manager. Uses the Win32 API and the C library only.
#include "example-host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

LRESULT defaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcA(window, message, wParam, lParam);
}

void windowDestroyed() {
    ::PostQuitMessage(0);
}

namespace {

HWND openWindow(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "zor_example_host";
    if (!::RegisterClassA(&windowClass))
        return nullptr;
    HWND window =
        ::CreateWindowA("zor_example_host", "ZORDll example: click or tap space in the window",
                        WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                        nullptr, nullptr, instance, nullptr);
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

// The frame loop's length in milliseconds: --seconds S, or 0 for as long as the window lives.
bool runningTime(int argc, char** argv, DWORD& milliseconds) {
    milliseconds = 0;
    if (argc == 1)
        return true;
    char* end = nullptr;
    const long seconds = argc == 3 && !strcmp(argv[1], "--seconds") ? strtol(argv[2], &end, 10) : 0;
    if (!end || *end != '\0' || seconds <= 0 || seconds > 86400)
        return false;
    milliseconds = static_cast<DWORD>(seconds) * 1000;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    DWORD milliseconds = 0;
    if (!runningTime(argc, argv, milliseconds)) {
        fputs("usage: zor_example_host [--seconds S]\n", stderr);
        return 2;
    }
    const HINSTANCE instance = ::GetModuleHandleA(nullptr);
    const HWND window = openWindow(instance);
    if (!window || !start(window, instance)) {
        fprintf(stderr, "zor_example_host: the %s could not be set up\n",
                window ? "input module" : "window");
        return 1;
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    printf("zor_example_host: click in the window; close it to stop\n");
    const DWORD started = ::GetTickCount();
    while (pumpMessages() && (!milliseconds || ::GetTickCount() - started < milliseconds)) {
        everyFrame();
        ::Sleep(10); // about a hundred frames a second
    }
    return 0;
}
