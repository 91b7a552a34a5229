// The keyboard's scan codes, and the devices' access.
#include "Handle.h"

#include <climits>

using zordll::given;

namespace {

// The bits a host may name in a device mask; acquire and unacquire refuse a mask with any other
// bit set.
constexpr uint32_t kDevices = ZORDLL_DEVICE_KEYBOARD | ZORDLL_DEVICE_MOUSE;

// Whether every device asked for is open.
bool open(const zordll::Handle& input, uint32_t devices) {
    // A device that was not asked for counts as open, so a mask of 0 passes. With only the
    // keyboard set up, asking for the keyboard gives true and asking for both gives false.
    return (!(devices & ZORDLL_DEVICE_KEYBOARD) || input.keyboard) &&
           (!(devices & ZORDLL_DEVICE_MOUSE) || input.mouse);
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_read_keyboard(ZORDllInput* input) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // The flag is the handle's own, set by a successful set-up and cleared by a release or a
    // failed one.
    if (!handle->keyboard)
        return ZORDLL_ERROR_NO_DEVICE;
    // Every failure of the read becomes ZORDLL_ERROR_NOT_ACQUIRED, without the finer split
    // fromDirectInput makes for the mouse.
    return handle->device.GainKeyBoardState() == 0 ? ZORDLL_OK : ZORDLL_ERROR_NOT_ACQUIRED;
}

int32_t ZORDLL_C_CALL zordll_input_key_down(ZORDllInput* input, uint8_t key, int32_t* down) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // Unlike the read above, this does not ask whether the keyboard is open.
    if (!given(handle, down))
        return ZORDLL_ERROR_ARGUMENT;
    *down = handle->device.IsDown(key) ? 1 : 0;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_keys_down(ZORDllInput* input, const uint8_t* keys,
                                             uint32_t count, int32_t* down) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // A null key list is allowed only with a count of 0. The count is cast to int below, where a
    // value above INT_MAX would not fit.
    if (!given(handle, down) || (count && !keys) || count > INT_MAX)
        return ZORDLL_ERROR_ARGUMENT;
    // IsKeyDown only reads the keys.
    *down = handle->device.IsKeyDown(const_cast<uint8_t*>(keys), static_cast<int>(count));
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_key_states(ZORDllInput* input, const uint8_t** states) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // The host receives the pointer the device returns, as read-only bytes; nothing is copied
    // here.
    if (!given(handle, states))
        return ZORDLL_ERROR_ARGUMENT;
    *states = reinterpret_cast<const uint8_t*>(handle->device.GetKeyStatePtr());
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_clear_keys(ZORDllInput* input) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    handle->device.Clear();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_acquire(ZORDllInput* input, uint32_t devices) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // A mask of 0 is no error: it passes this check and the next, touches no device and returns
    // ZORDLL_OK.
    if (!handle || (devices & ~kDevices))
        return ZORDLL_ERROR_ARGUMENT;
    // This comes before either device is touched, so when one of two is not open, neither is
    // acquired.
    if (!open(*handle, devices))
        return ZORDLL_ERROR_NO_DEVICE;
    // The keyboard goes first and has no say in the result. With both devices asked for, the value
    // returned is the mouse's alone, and a failure there does not undo the keyboard's call.
    if (devices & ZORDLL_DEVICE_KEYBOARD)
        handle->device.KeyAcquire();
    if (devices & ZORDLL_DEVICE_MOUSE)
        return zordll::fromDirectInput(handle->device.MouseAcquire());
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_unacquire(ZORDllInput* input, uint32_t devices) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle || (devices & ~kDevices))
        return ZORDLL_ERROR_ARGUMENT;
    if (!open(*handle, devices))
        return ZORDLL_ERROR_NO_DEVICE;
    // Neither call's outcome reaches the host: once the mask and the open devices are checked, the
    // result is ZORDLL_OK.
    if (devices & ZORDLL_DEVICE_KEYBOARD)
        handle->device.KeyUnAcquire();
    if (devices & ZORDLL_DEVICE_MOUSE)
        handle->device.MouseUnAcquire();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_cooperative_level(ZORDllInput* input, uint32_t device,
                                                         uint32_t flags) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // Exactly one device has to be named. Both bits together equal neither constant and are
    // refused, where acquire would take them.
    if (!handle || (device != ZORDLL_DEVICE_KEYBOARD && device != ZORDLL_DEVICE_MOUSE))
        return ZORDLL_ERROR_ARGUMENT;
    if (!open(*handle, device))
        return ZORDLL_ERROR_NO_DEVICE;
    // The flags go to the device unchecked; its false answer is what becomes ZORDLL_ERROR_REFUSED.
    const bool set = device == ZORDLL_DEVICE_KEYBOARD ? handle->device.SetKeyboardLevel(flags)
                                                      : handle->device.SetMouseLevel(flags);
    return set ? ZORDLL_OK : ZORDLL_ERROR_REFUSED;
}

int32_t ZORDLL_C_CALL zordll_input_keep_mouse_acquired(ZORDllInput* input, int32_t keep) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // Any non-zero value resumes, and 0 stops. No open mouse is required.
    if (keep)
        handle->device.resumemouseAcquire();
    else
        handle->device.stopmouseAcquire();
    return ZORDLL_OK;
}
