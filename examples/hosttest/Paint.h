// A host's own code: a tiny paint program that draws dots where the left button is
// pressed, fills on a double click, zooms with the wheel and pans with a middle drag, and
// clears the picture while the space bar is down.
#pragma once

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

struct Dot {
    int x, y;
    bool shift; // drawn with shift held: a bigger dot
};

class Paint : public ZORInputSink {
public:
    // Takes the input device's events; call before device.Init.
    ZORInputInit inputSetup(HWND window, HINSTANCE instance);
    // One frame: the keyboard, then the mouse events.
    void frame(ZORInputDevice& input);

    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override;

    static constexpr int kMaxDots = 64;
    Dot dots[kMaxDots] = {};
    int dotCount = 0;
    int fills = 0;
    int zoom = 0;           // wheel notches
    int panX = 0, panY = 0; // the middle drags, summed
    int clears = 0;

private:
    CKBManager m_keys;
};
