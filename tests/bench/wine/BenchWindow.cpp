#include "BenchWindow.h"

#include <cstdio>

namespace bench {

namespace {

constexpr char kClassName[] = "ZorBenchWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

CKBManager* g_forwarded[2] = {};

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    for (CKBManager* keys : g_forwarded)
        if (keys)
            keys->OnWindowMessage(window, message, wParam, lParam);
    switch (message) {
    // Alt alone would enter the menu loop, which stops the benchmark's own loop.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A window whose client area is at (x, y), width by height, in screen coordinates; null
// when it cannot be made.
HWND createBenchWindow(HINSTANCE instance, int x, int y, int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassA(&windowClass))
        return nullptr;
    RECT frame = {x, y, x + width, y + height};
    AdjustWindowRect(&frame, kStyle, FALSE);
    HWND window = CreateWindowExA(0, kClassName, "zordll bench", kStyle, frame.left, frame.top,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                  nullptr, instance, nullptr);
    if (window) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    return window;
}

// Makes the window the foreground window, trying for up to `timeoutMs`; true when it is.
bool waitForForeground(HWND window, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        BringWindowToTop(window);
        SetForegroundWindow(window);
        SetActiveWindow(window);
        SetFocus(window);
        pumpMessages();
        if (GetForegroundWindow() == window)
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(20);
    }
}

} // namespace

HWND openBenchWindow(HINSTANCE instance) {
    HWND window = createBenchWindow(instance, 100, 100, 640, 480);
    if (window && waitForForeground(window, 10000))
        return window;
    fprintf(stderr, "no foreground window\n");
    return nullptr;
}

void forwardMessages(CKBManager* first, CKBManager* second) {
    g_forwarded[0] = first;
    g_forwarded[1] = second;
}

void pumpMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace bench
