// The mouse's raw state and mode, the cursor, the threshold, the double-click time.
#include "Handle.h"

using zordll::given;
using zordll::sizeKnown;

namespace {

// The axes and buttons of the device's last mouse read.
void copyState(const ZORInputDevice& device, ZORDllMouseState& state) {
    // The C++ record has no size field to match the host's, so the axes are copied one by one and
    // the host's size is left alone.
    ZORMousePos axes;
    device.GetMousePos(&axes);
    state.x = axes.x;
    state.y = axes.y;
    state.z = axes.z;
    state.buttons = 0;
    // Bit n stands for button n. With buttons 0 and 2 down, the mask is 1 | 4 = 5. It is cleared
    // first, since bits are only ever added.
    for (int button = 0; button < 8; ++button)
        if (device.IsMSDown(button))
            state.buttons |= 1u << button;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_read_mouse(ZORDllInput* input, ZORDllMouseState* state) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // The state may be null for a host that wants the read alone. A wrong size is refused before
    // the device is read.
    if (state && !sizeKnown(*state))
        return ZORDLL_ERROR_STRUCT_SIZE;
    if (!handle->mouse)
        return ZORDLL_ERROR_NO_DEVICE;
    // The result is kept until the state is copied. A failed read still fills the structure with
    // what the device then holds, so the host has to look at the result before relying on it.
    const HRESULT result = handle->device.GainMouseState();
    if (state)
        copyState(handle->device, *state);
    // Lost input, a device not acquired and another application's priority all become
    // ZORDLL_ERROR_NOT_ACQUIRED; other failures become ZORDLL_ERROR_DIRECTINPUT.
    return zordll::fromDirectInput(result);
}

int32_t ZORDLL_C_CALL zordll_input_mouse_state(ZORDllInput* input, ZORDllMouseState* state) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, state))
        return ZORDLL_ERROR_ARGUMENT;
    if (!sizeKnown(*state))
        return ZORDLL_ERROR_STRUCT_SIZE;
    // No read is made and no open mouse is required: this repeats what the device already holds.
    copyState(handle->device, *state);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_mouse_mode(ZORDllInput* input, int32_t absolute) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // Changing the mode needs an open mouse, though asking for it below does not.
    if (!handle->mouse)
        return ZORDLL_ERROR_NO_DEVICE;
    return handle->device.SetMouseMode(absolute != 0) ? ZORDLL_OK : ZORDLL_ERROR_REFUSED;
}

int32_t ZORDLL_C_CALL zordll_input_mouse_mode(ZORDllInput* input, int32_t* absolute) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, absolute))
        return ZORDLL_ERROR_ARGUMENT;
    *absolute = handle->device.IsMouseAbs();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_cursor(ZORDllInput* input, int32_t* x, int32_t* y) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, x, y))
        return ZORDLL_ERROR_ARGUMENT;
    // This is the device's own member, which returns a pointer to a position, and not the Win32
    // function of the same name.
    const POINT* cursor = handle->device.GetCursorPos();
    *x = cursor->x;
    *y = cursor->y;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_mouse_precision(ZORDllInput* input, int32_t precision) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // The value goes to the device without a range check here.
    handle->device.SetMousePrecision(precision);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_mouse_precision(ZORDllInput* input, int32_t* precision) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, precision))
        return ZORDLL_ERROR_ARGUMENT;
    *precision = handle->device.GetMousePrecision();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_double_click_time(ZORDllInput* input, uint32_t* milliseconds) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // The time was taken at the last successful set-up. A later change of the system setting does
    // not show until the next one, and a release or a failed set-up leaves the old value in place.
    if (!given(handle, milliseconds))
        return ZORDLL_ERROR_ARGUMENT;
    *milliseconds = handle->doubleClickTime;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_chord_ended(ZORDllInput* input, int32_t* ended) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // The answer is the device's, given whether or not a mouse is open.
    if (!given(handle, ended))
        return ZORDLL_ERROR_ARGUMENT;
    *ended = handle->device.IsFullEndDoubleButtonDown();
    return ZORDLL_OK;
}
