// A handle's life: made and set up, set up again, released, destroyed.
#include "Handle.h"

#include <cstddef>
#include <new>

using zordll::given;
using zordll::sizeKnown;

// The C interface's numbers are the classes' own.
namespace {

struct Same {
    unsigned int c, cpp;
};

template <size_t N> constexpr bool allSame(const Same (&pairs)[N]) {
    for (const Same& pair : pairs)
        if (pair.c != pair.cpp)
            return false;
    return true;
}

constexpr Same kNumbers[] = {
    {ZORDLL_EVENT_MOUSEMOVE, IM_MOUSEMOVE},
    {ZORDLL_EVENT_LBUTTONDOWN, IM_LBUTTONDOWN},
    {ZORDLL_EVENT_LBUTTONUP, IM_LBUTTONUP},
    {ZORDLL_EVENT_LBUTTONDBLCLK, IM_LBUTTONDBLCLK},
    {ZORDLL_EVENT_RBUTTONDOWN, IM_RBUTTONDOWN},
    {ZORDLL_EVENT_RBUTTONDBLCLK, IM_RBUTTONDBLCLK},
    {ZORDLL_EVENT_RBUTTONUP, IM_RBUTTONUP},
    {ZORDLL_EVENT_MBUTTONDOWN, IM_MBUTTONDOWN},
    {ZORDLL_EVENT_MBUTTONUP, IM_MBUTTONUP},
    {ZORDLL_EVENT_DRAGX, IM_DRAGX},
    {ZORDLL_EVENT_DRAGY, IM_DRAGY},
    {ZORDLL_EVENT_WHEEL, IM_WHEEL},
    {ZORDLL_EVENT_XBUTTON1DOWN, IM_XBUTTON1DOWN},
    {ZORDLL_EVENT_XBUTTON1UP, IM_XBUTTON1UP},
    {ZORDLL_EVENT_XBUTTON2DOWN, IM_XBUTTON2DOWN},
    {ZORDLL_EVENT_XBUTTON2UP, IM_XBUTTON2UP},
    {ZORDLL_EVENT_HWHEEL, IM_HWHEEL},
    {ZORDLL_MOD_LBUTTON, IMF_LBUTTON},
    {ZORDLL_MOD_RBUTTON, IMF_RBUTTON},
    {ZORDLL_MOD_MBUTTON, IMF_MBUTTON},
    {ZORDLL_MOD_CONTROL, IMF_CONTROL},
    {ZORDLL_MOD_SHIFT, IMF_SHIFT},
    {ZORDLL_MOD_ALT, IMF_ALT},
    {ZORDLL_BUTTON_LEFT, CKB_LBUTTON},
    {ZORDLL_BUTTON_RIGHT, CKB_RBUTTON},
    {ZORDLL_BUTTON_MIDDLE, CKB_MBUTTON},
    {ZORDLL_BUTTON_X1, CKB_XBUTTON1},
    {ZORDLL_BUTTON_X2, CKB_XBUTTON2},
    {ZORDLL_KEY_SHIFT, CKB_SHIFT},
    {ZORDLL_KEY_CONTROL, CKB_CONTROL},
    {ZORDLL_KEY_ALT, CKB_ALT},
    {ZORDLL_TRANSITION_CAPACITY, CKB_TRANSITION_CAPACITY},
};
static_assert(allSame(kNumbers), "event codes, modifier bits, transition bits and the bound");

} // namespace

// Each structure is its fields, each at a multiple of its size, with nothing added: the same
// layout whatever packing the host compiles with.
static_assert(sizeof(ZORDllInputInfo) ==
                      4 * sizeof(uint32_t) + 2 * sizeof(void*) + 2 * sizeof(int32_t) &&
                  offsetof(ZORDllInputInfo, window) == 8 &&
                  offsetof(ZORDllInputInfo, keyboard) == 8 + 2 * sizeof(void*),
              "ZORDllInputInfo has no padding");
static_assert(sizeof(ZORDllEvent) == 20 && sizeof(ZORDllMouseState) == 20 &&
                  sizeof(ZORDllTransition) == 24,
              "the events, the mouse state and the transition have no padding");

namespace {

// The C++ record the set-up stands for, reporting to the handle's recorder and queue.
ZORInputInit record(ZORDllInput& input, const ZORDllInputInfo& info) {
    ZORInputInit init;
    init.hWnd = static_cast<HWND>(info.window);
    init.hInstance = static_cast<HINSTANCE>(info.instance);
    init.bKeyboard = info.keyboard;
    init.bMouse = info.mouse;
    init.dwCoopLevel = info.coopLevel;
    init.pSink = input.recorder.Sink();
    init.pKBManager = &input.keys;
    init.nMousePrecision = info.mousePrecision;
    return init;
}

// What is wrong with a set-up before anything is done with it.
int32_t check(const ZORDllInputInfo& info) {
    if (!sizeKnown(info))
        return ZORDLL_ERROR_STRUCT_SIZE;
    if (info.flags & ~uint32_t{ZORDLL_INPUT_EXTRA_BUTTONS | ZORDLL_INPUT_FRAME_FROM_MESSAGES})
        return ZORDLL_ERROR_ARGUMENT;
    return ZORDLL_OK;
}

int32_t setUp(ZORDllInput& input, const ZORDllInputInfo& info) {
    if ((info.flags & ZORDLL_INPUT_EXTRA_BUTTONS) && !input.keys.SetExtraButtons(true))
        return ZORDLL_ERROR_NO_PLACE;
    if ((info.flags & ZORDLL_INPUT_FRAME_FROM_MESSAGES) && !input.keys.SetFrameFromMessages(true))
        return ZORDLL_ERROR_NO_PLACE;
    ZORInputInit init = record(input, info);
    // A failed Init keeps what it opened until a Release; the handle gives it up at once.
    if (input.device.Init(&init) != 0) {
        input.device.Release();
        input.keyboard = input.mouse = false;
        return ZORDLL_ERROR_INIT;
    }
    input.keyboard = info.keyboard != 0;
    input.mouse = info.mouse != 0;
    input.doubleClickTime = ::GetDoubleClickTime(); // what Init has just taken
    return ZORDLL_OK;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_create(const ZORDllInputInfo* info, ZORDllInput** input) {
    if (!given(info, input))
        return ZORDLL_ERROR_ARGUMENT;
    *input = nullptr;
    if (const int32_t problem = check(*info))
        return problem;
    ZORDllInput* made = new (std::nothrow) ZORDllInput;
    if (!made)
        return ZORDLL_ERROR_NO_MEMORY;
    const int32_t result = setUp(*made, *info);
    if (result != ZORDLL_OK) {
        zordll_input_destroy(made);
        return result;
    }
    *input = made;
    return ZORDLL_OK;
}

// The manager's place in TalUtil is keyed by its address, which the memory freed here may be
// given again: the mode ends first.
int32_t ZORDLL_C_CALL zordll_input_destroy(ZORDllInput* input) {
    if (!input)
        return ZORDLL_OK;
    input->recorder.Close();
    input->device.Release();
    input->keys.EndWindowMessageMode();
    delete input;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_init(ZORDllInput* input, const ZORDllInputInfo* info) {
    if (!given(input, info))
        return ZORDLL_ERROR_ARGUMENT;
    if (const int32_t problem = check(*info))
        return problem;
    return setUp(*input, *info);
}

int32_t ZORDLL_C_CALL zordll_input_release(ZORDllInput* input) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    input->device.Release();
    input->keyboard = input->mouse = false;
    return ZORDLL_OK;
}
