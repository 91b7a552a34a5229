/*
 * Keeps a small picture driven by polled input: inputSetup registers the object as the sink, and
 * each frame tests the space bar before DealMouse calls back into OnInputMessage, so a clear
 * precedes that frame's new dots.
 */
#include "Paint.h"

namespace {

constexpr unsigned char kSpace = 0x39; // scan code

short lowHalf(int value) {
    return static_cast<short>(value & 0xFFFF);
}

short highHalf(int value) {
    // The narrowing restores the sign, so a high half of 0xFFE2 gives -30.
    return static_cast<short>(static_cast<unsigned>(value) >> 16);
}

} // namespace

ZORInputInit Paint::inputSetup(HWND window, HINSTANCE instance) {
    ZORInputInit init;
    init.hWnd = window;
    init.hInstance = instance;
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = this;
    init.pKBManager = &m_keys;
    init.nMousePrecision = 2;
    return init;
}

void Paint::frame(ZORInputDevice& input) {
    // Requiring dots keeps a held space bar from counting a clear every frame.
    if (input.GainKeyBoardState() == 0 && input.IsDown(kSpace) && dotCount > 0) {
        dotCount = 0;
        ++clears;
    }
    input.DealMouse();
}

void Paint::OnInputMessage(unsigned int code, int value, unsigned int modifiers) {
    switch (code) {
    case IM_LBUTTONDOWN:
        if (dotCount < kMaxDots)
            dots[dotCount++] = {lowHalf(value), highHalf(value), (modifiers & IMF_SHIFT) != 0};
        break;
    case IM_LBUTTONDBLCLK:
        ++fills;
        break;
    case IM_WHEEL:
        zoom += value / 120;
        break;
    case IM_DRAGX:
        // A left-plus-right chord also sends drags; without the middle button they must not pan.
        if (modifiers & IMF_MBUTTON)
            panX += value;
        break;
    case IM_DRAGY:
        if (modifiers & IMF_MBUTTON)
            panY += value;
        break;
    default:
        break;
    }
}
