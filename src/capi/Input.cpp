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
    {ZORDLL_EVENT_KEYDOWN, IM_KEYDOWN},
    {ZORDLL_EVENT_KEYUP, IM_KEYUP},
    {ZORDLL_EVENT_KEYREPEAT, IM_KEYREPEAT},
    {ZORDLL_EVENT_CHAR, IM_CHAR},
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
    {ZORDLL_KEY_EVENT_CAPACITY, CKB_KEY_EVENT_CAPACITY},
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
ZORInputInit record(zordll::Handle& input, const ZORDllInputInfo& info) {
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

// The flags, each asking the keyboard manager for a setting of its own.
constexpr uint32_t kFlags[] = {ZORDLL_INPUT_EXTRA_BUTTONS, ZORDLL_INPUT_KEY_EVENTS,
                               ZORDLL_INPUT_STICKY_KEYS, ZORDLL_INPUT_TEXT_INPUT,
                               ZORDLL_INPUT_FRAME_FROM_MESSAGES};

// Asks for the setting of a flag. (A switch, not a table of member pointers: the MSVC ABI
// takes the address of an imported function only at run time.)
bool askFor(CKBManager& keys, uint32_t flag) {
    switch (flag) {
    case ZORDLL_INPUT_EXTRA_BUTTONS:
        return keys.SetExtraButtons(true);
    case ZORDLL_INPUT_KEY_EVENTS:
        return keys.SetKeyEvents(true);
    case ZORDLL_INPUT_STICKY_KEYS:
        return keys.SetStickyKeys(true);
    case ZORDLL_INPUT_TEXT_INPUT:
        return keys.SetTextInput(true);
    default:
        return keys.SetFrameFromMessages(true);
    }
}

// What is wrong with a set-up before anything is done with it.
int32_t check(const ZORDllInputInfo& info) {
    if (!sizeKnown(info))
        return ZORDLL_ERROR_STRUCT_SIZE;
    uint32_t known = 0;
    for (uint32_t flag : kFlags)
        known |= flag;
    if (info.flags & ~known)
        return ZORDLL_ERROR_ARGUMENT;
    return ZORDLL_OK;
}

int32_t setUp(zordll::Handle& input, const ZORDllInputInfo& info) {
    for (uint32_t flag : kFlags)
        if ((info.flags & flag) && !askFor(input.keys, flag))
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

// Gives up what a block holds and frees it. The manager's place in TalUtil is keyed by its
// address, which the memory freed here may be given again: the mode ends first.
void destroyBlock(zordll::Handle* block) {
    block->recorder.Close();
    block->device.Release();
    block->keys.EndWindowMessageMode();
    delete block;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_create(const ZORDllInputInfo* info, ZORDllInput** input) {
    if (!given(info, input))
        return ZORDLL_ERROR_ARGUMENT;
    *input = nullptr;
    if (const int32_t problem = check(*info))
        return problem;
    zordll::Handle* const made = new (std::nothrow) zordll::Handle;
    if (!made)
        return ZORDLL_ERROR_NO_MEMORY;
    ZORDllInput* const handle = zordll::giveHandle(made);
    const int32_t result = handle ? setUp(*made, *info) : ZORDLL_ERROR_NO_MEMORY;
    if (result != ZORDLL_OK) {
        if (handle)
            zordll::takeBackHandle(handle);
        destroyBlock(made);
        return result;
    }
    *input = handle;
    return ZORDLL_OK;
}

// The handle is taken back first: the window's messages that the tear-down sends (the capture
// given back) find no handle.
int32_t ZORDLL_C_CALL zordll_input_destroy(ZORDllInput* input) {
    if (!input)
        return ZORDLL_OK;
    zordll::Handle* const block = zordll::handleOf(input);
    if (!block)
        return ZORDLL_ERROR_ARGUMENT;
    zordll::takeBackHandle(input);
    destroyBlock(block);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_init(ZORDllInput* input, const ZORDllInputInfo* info) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, info))
        return ZORDLL_ERROR_ARGUMENT;
    if (const int32_t problem = check(*info))
        return problem;
    return setUp(*handle, *info);
}

int32_t ZORDLL_C_CALL zordll_input_release(ZORDllInput* input) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    handle->device.Release();
    handle->keyboard = handle->mouse = false;
    return ZORDLL_OK;
}
