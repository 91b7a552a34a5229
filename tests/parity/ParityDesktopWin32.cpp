/*
 * Runs the parity desktop on real windows of one shared class. Construction creates both and
 * brings m_window to the front; later foreground changes go through bringToForeground, which pumps
 * messages on the calling thread. The object must therefore be used on the thread that created it,
 * since a thread receives only its own windows' messages.
 */
#include "ParityDesktop.h"

namespace {

const char kClassName[] = "ZORParityWindow";

HWND createWindow(const char* title, int x) {
    HWND window = CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, 100,
                                  300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(window);
    return window;
}

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Asks for the foreground and pumps messages until the system reports it, for at most 5 s.
// DirectInput learns of the change through the window messages, so they must be handled.
void bringToForeground(HWND window) {
    for (int tries = 0; tries < 500; ++tries) {
        if (GetForegroundWindow() != window)
            SetForegroundWindow(window);
        pumpMessages();
        // Even when the window is already in front, at least six rounds of pumping run, with about
        // 50 ms of sleep between them, so that messages arriving late are handled too.
        if (GetForegroundWindow() == window && tries >= 5)
            return;
        Sleep(10);
    }
}

} // namespace

ParityDesktop::ParityDesktop() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
    // The windows stand side by side: m_window spans x from 100 to 400 and this one starts at 450.
    m_other = createWindow("ZOR parity other", 450);
    m_window = createWindow("ZOR parity", 100);
    bringToForeground(m_window);
}

ParityDesktop::~ParityDesktop() {
    DestroyWindow(m_window);
    DestroyWindow(m_other);
}

HINSTANCE ParityDesktop::instance() const {
    return GetModuleHandleA(nullptr);
}

HWND ParityDesktop::window() const {
    return m_window;
}

void ParityDesktop::giveForegroundAway() {
    bringToForeground(m_other);
}

void ParityDesktop::takeForegroundBack() {
    bringToForeground(m_window);
}
