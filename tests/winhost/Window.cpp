#include "Window.h"

#include "Commands.h"
#include "MessageTrace.h"

#include <stdlib.h>

namespace winhost {

namespace {

constexpr char kClassName[] = "ZorTestHostWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VISIBLE;

// The main window's messages are traced and, when the host runs with --messages 1, fed to
// the keyboard manager first: the one line a host adds to its window procedure.
void feedMessage(Host& host, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (traceMessage(message, wParam, lParam, host.options.traceKeys != 0)) {
        host.traced = true;
        host.tracedBetween += host.between;
    }
    if (host.options.messages)
        host.keys.OnWindowMessage(window, message, wParam, lParam);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until createHostWindow has stored the context, so messages sent during CreateWindowExA,
    // such as WM_CREATE, are neither traced nor fed.
    auto* host = reinterpret_cast<Host*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (host)
        feedMessage(*host, window, message, wParam, lParam);
    switch (message) {
    case WM_HOST_COMMAND: {
        char* line = reinterpret_cast<char*>(lParam);
        if (host)
            runCommand(*host, line);
        // The window thread owns the copy, so it is freed even when no host is attached.
        free(line);
        return 0;
    }
    // Alt alone would enter the menu loop, which stops the host's own loop.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        return 0;
    case WM_CLOSE:
        ::PostQuitMessage(0);
        // Skipping DefWindowProcA keeps the window from being destroyed; the posted quit message
        // ends the loop instead.
        return 0;
    }
    return ::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

bool registerWindowClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    return ::RegisterClassA(&windowClass) != 0;
}

HWND createHostWindow(HINSTANCE instance, const char* title, RECT client, void* context) {
    // Grown by the borders and title bar, so that the client area, not the outer frame, lands on
    // the requested rectangle.
    RECT frame = client;
    ::AdjustWindowRect(&frame, kStyle, FALSE);
    HWND window = ::CreateWindowExA(0, kClassName, title, kStyle, frame.left, frame.top,
                                    frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                    nullptr, instance, nullptr);
    if (!window)
        return nullptr;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(context));
    ::ShowWindow(window, SW_SHOW);
    ::UpdateWindow(window);
    return window;
}

bool bringToForeground(HWND window) {
    ::ShowWindow(window, SW_SHOW);
    ::BringWindowToTop(window);
    ::SetForegroundWindow(window);
    ::SetActiveWindow(window);
    ::SetFocus(window);
    // Windows may refuse the request, so the result comes from asking which window is in front.
    return ::GetForegroundWindow() == window;
}

ClientArea clientArea(HWND window) {
    RECT client = {};
    ::GetClientRect(window, &client);
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    // GetClientRect puts left and top at 0, so right and bottom are the width and height.
    return {origin.x, origin.y, client.right, client.bottom};
}

} // namespace winhost
