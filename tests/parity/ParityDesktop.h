// The desktop the parity sequence runs on: a window of its own, and another that can take
// the foreground from it. One implementation per platform.
#pragma once

#include <ZORDll/ZORPlatform.h>

class ParityDesktop {
public:
    ParityDesktop();
    ~ParityDesktop();
    ParityDesktop(const ParityDesktop&) = delete;
    ParityDesktop& operator=(const ParityDesktop&) = delete;

    HINSTANCE instance() const;
    HWND window() const;
    // Each returns once the platform reports the change.
    void giveForegroundAway();
    void takeForegroundBack();

private:
    HWND m_window;
    HWND m_other;
};
