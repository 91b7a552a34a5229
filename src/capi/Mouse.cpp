// The mouse's raw state and mode, the cursor, the threshold, the double-click time.
#include "Handle.h"

using zordll::given;
using zordll::sizeKnown;

namespace {

// The axes and buttons of the device's last mouse read.
void copyState(const ZORInputDevice& device, ZORDllMouseState& state) {
    ZORMousePos axes;
    device.GetMousePos(&axes);
    state.x = axes.x;
    state.y = axes.y;
    state.z = axes.z;
    // Bit n stands for button n of the device: with buttons 0 and 2 down the mask is 1 + 4 = 5. It
    // starts from 0 because the loop only sets bits, and the host's structure may hold an older
    // mask.
    state.buttons = 0;
    for (int button = 0; button < 8; ++button)
        if (device.IsMSDown(button))
            state.buttons |= 1u << button;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_read_mouse(ZORDllInput* input, ZORDllMouseState* state) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    // A null state is allowed and means read only; zordll_input_mouse_state can fetch the values
    // afterwards. A wrong size is refused before the device is read.
    if (state && !sizeKnown(*state))
        return ZORDLL_ERROR_STRUCT_SIZE;
    if (!input->mouse)
        return ZORDLL_ERROR_NO_DEVICE;
    const HRESULT result = input->device.GainMouseState();
    // Copied whether or not the read succeeded, so the result must be checked before the values
    // are taken as new. The HRESULT is kept apart until after the copy for that reason.
    if (state)
        copyState(input->device, *state);
    return zordll::fromDirectInput(result);
}

// Gives what the device already holds, without a new read and without asking for an open mouse.
int32_t ZORDLL_C_CALL zordll_input_mouse_state(ZORDllInput* input, ZORDllMouseState* state) {
    if (!given(input, state))
        return ZORDLL_ERROR_ARGUMENT;
    if (!sizeKnown(*state))
        return ZORDLL_ERROR_STRUCT_SIZE;
    copyState(input->device, *state);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_mouse_mode(ZORDllInput* input, int32_t absolute) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    if (!input->mouse)
        return ZORDLL_ERROR_NO_DEVICE;
    // Any nonzero value asks for absolute mode. A closed mouse was answered above, so
    // ZORDLL_ERROR_REFUSED here means the device turned down the change.
    return input->device.SetMouseMode(absolute != 0) ? ZORDLL_OK : ZORDLL_ERROR_REFUSED;
}

int32_t ZORDLL_C_CALL zordll_input_mouse_mode(ZORDllInput* input, int32_t* absolute) {
    if (!given(input, absolute))
        return ZORDLL_ERROR_ARGUMENT;
    *absolute = input->device.IsMouseAbs();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_cursor(ZORDllInput* input, int32_t* x, int32_t* y) {
    if (!given(input, x, y))
        return ZORDLL_ERROR_ARGUMENT;
    // The pointer is the device's, so the coordinates are copied out and the host keeps no link to
    // it.
    const POINT* cursor = input->device.GetCursorPos();
    *x = cursor->x;
    *y = cursor->y;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_mouse_precision(ZORDllInput* input, int32_t precision) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    // The number goes to the device as given: no range is checked here, and success is reported in
    // every case.
    input->device.SetMousePrecision(precision);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_mouse_precision(ZORDllInput* input, int32_t* precision) {
    if (!given(input, precision))
        return ZORDLL_ERROR_ARGUMENT;
    *precision = input->device.GetMousePrecision();
    return ZORDLL_OK;
}

// The time noted at the last successful set-up, not asked of the system again. If the user changes
// the setting from 500 to 400, this still gives 500 until the next set-up. A release leaves it as
// it is.
int32_t ZORDLL_C_CALL zordll_input_double_click_time(ZORDllInput* input, uint32_t* milliseconds) {
    if (!given(input, milliseconds))
        return ZORDLL_ERROR_ARGUMENT;
    *milliseconds = input->doubleClickTime;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_chord_ended(ZORDllInput* input, int32_t* ended) {
    if (!given(input, ended))
        return ZORDLL_ERROR_ARGUMENT;
    *ended = input->device.IsFullEndDoubleButtonDown();
    return ZORDLL_OK;
}
