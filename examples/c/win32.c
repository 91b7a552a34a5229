/* zor_example_c_host: the README's minimal C host as a Windows program. It opens a window,
 * starts the input module for it and runs the frame loop until the window is closed, or for S
 * seconds with --seconds S; the host prints every left click, also one that falls between two
 * frames, as the window procedure feeds its messages to the module. C99 on the Win32 API and
 * the C library alone. */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The README's minimal C host. */
int start(void* window, void* instance);
void onWindowMessage(void* window, uint32_t msg, uintptr_t wParam, intptr_t lParam);
void everyFrame(void);
void stop(void);

static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    onWindowMessage(window, message, wParam, lParam);
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

static HWND openWindow(HINSTANCE instance) {
    WNDCLASSA windowClass;
    HWND window;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(NULL, (LPCSTR)IDC_ARROW);
    windowClass.lpszClassName = "zor_example_c_host";
    if (!RegisterClassA(&windowClass))
        return NULL;
    window = CreateWindowA("zor_example_c_host", "ZORDll C example: click in the window",
                           WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 640, 480,
                           NULL, NULL, instance, NULL);
    if (window)
        SetForegroundWindow(window);
    return window;
}

/* Handles what is queued; 0 once the window is gone. */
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

/* The frame loop's length in milliseconds: --seconds S, or 0 for as long as the window lives;
 * 0 returned for other arguments. */
static int runningTime(int argc, char** argv, DWORD* milliseconds) {
    char* end = NULL;
    long seconds = 0;
    *milliseconds = 0;
    if (argc == 1)
        return 1;
    if (argc == 3 && !strcmp(argv[1], "--seconds"))
        seconds = strtol(argv[2], &end, 10);
    if (!end || *end != '\0' || seconds <= 0 || seconds > 86400)
        return 0;
    *milliseconds = (DWORD)seconds * 1000;
    return 1;
}

int main(int argc, char** argv) {
    DWORD milliseconds = 0, started;
    HINSTANCE instance = GetModuleHandleA(NULL);
    HWND window;
    if (!runningTime(argc, argv, &milliseconds)) {
        fputs("usage: zor_example_c_host [--seconds S]\n", stderr);
        return 2;
    }
    window = openWindow(instance);
    if (!window || !start(window, instance)) {
        fprintf(stderr, "zor_example_c_host: the %s could not be set up\n",
                window ? "input module" : "window");
        return 1;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    printf("zor_example_c_host: click in the window; close it to stop\n");
    started = GetTickCount();
    while (pumpMessages() && (!milliseconds || GetTickCount() - started < milliseconds)) {
        everyFrame();
        Sleep(10); /* about a hundred frames a second */
    }
    stop();
    return 0;
}
