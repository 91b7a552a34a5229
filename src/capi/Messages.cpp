// The keyboard manager's bytes and its message-fed mode.
#include "Handle.h"

using zordll::given;
using zordll::sizeKnown;

namespace {

// Shared by the peek and the take. The host's size field is left as the host set it, so the same
// structure can be passed again without filling it in anew.
void copyTransition(const CKBTransition& from, ZORDllTransition& to) {
    to.x = from.pt.x;
    to.y = from.pt.y;
    to.time = from.time;
    to.hwheel = from.hwheel;
    to.buttons = from.buttons;
    to.pressed = from.pressed;
    to.released = from.released;
    to.modifiers = from.modifiers;
}

// Asks for one of the keyboard manager's settings, or gives it up; no place is left when the
// setting would take one of TalUtil's places.
int32_t changeSetting(ZORDllInput* input, bool (CKBManager::*set)(bool), int32_t on) {
    // The setters below differ only in the member function they pass, so the handle check and the
    // error code are kept in this one place.
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // Any non-zero value switches the setting on. A false answer has a single meaning here, as it
    // has in setUp for the flags of a set-up.
    return (handle->keys.*set)(on != 0) ? ZORDLL_OK : ZORDLL_ERROR_NO_PLACE;
}

// Whether one of the keyboard manager's settings is in force, as 1 or 0.
int32_t readSetting(ZORDllInput* input, bool (CKBManager::*get)() const, int32_t* on) {
    // Both the handle and the result pointer are checked before the getter runs, so on an error
    // the host's variable is not written.
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, on))
        return ZORDLL_ERROR_ARGUMENT;
    *on = (handle->keys.*get)() ? 1 : 0;
    return ZORDLL_OK;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_virtual_keys(ZORDllInput* input, uint8_t** keys) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // The host gets the manager's own pointer, and not a const one as with the scan codes, so what
    // the host writes through it goes to the memory the manager returned.
    if (!given(handle, keys))
        return ZORDLL_ERROR_ARGUMENT;
    *keys = handle->keys.KeyState();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_virtual_key_down(ZORDllInput* input, uint8_t vk, int32_t* down) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // This asks the keyboard manager by virtual key, while zordll_input_key_down asks the device
    // by scan code; the two numberings are not interchangeable.
    if (!given(handle, down))
        return ZORDLL_ERROR_ARGUMENT;
    *down = handle->keys.IsDown(vk) ? 1 : 0;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_refresh_virtual_keys(ZORDllInput* input) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // The manager is a member of the handle, so this works whether or not a keyboard or mouse is
    // open.
    handle->keys.Refresh();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_window_message(ZORDllInput* input, void* window,
                                                  uint32_t message, uintptr_t wParam,
                                                  intptr_t lParam) {
    // Destroying a handle takes it back before the tear-down, so a window message sent during that
    // tear-down ends here with ZORDLL_ERROR_ARGUMENT and does not reach a manager about to be
    // freed.
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // The parameters are pointer-sized on both sides, so the casts lose nothing on 32-bit or
    // 64-bit. ZORDLL_OK says only that the message was handed over, not that the manager had a use
    // for it.
    handle->keys.OnWindowMessage(window, message, static_cast<WPARAM>(wParam),
                                 static_cast<LPARAM>(lParam));
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_message_mode(ZORDllInput* input, int32_t* on) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // The mode belongs to the handle's manager, so two handles can give different answers.
    if (!given(handle, on))
        return ZORDLL_ERROR_ARGUMENT;
    *on = handle->keys.IsWindowMessageMode() ? 1 : 0;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_end_message_mode(ZORDllInput* input) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // The destruction of a handle makes the same call before it frees the block; here the manager
    // lives on and the handle stays valid.
    handle->keys.EndWindowMessageMode();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_extra_buttons(ZORDllInput* input, int32_t report) {
    // The same setting as the ZORDLL_INPUT_EXTRA_BUTTONS flag. A set-up only switches on the flags
    // it is given, so leaving the flag out of a later zordll_input_init does not ask for it to be
    // off; passing 0 here does.
    return changeSetting(input, &CKBManager::SetExtraButtons, report);
}

int32_t ZORDLL_C_CALL zordll_input_extra_buttons(ZORDllInput* input, int32_t* report) {
    return readSetting(input, &CKBManager::ExtraButtons, report);
}

int32_t ZORDLL_C_CALL zordll_input_set_key_events(ZORDllInput* input, int32_t report) {
    // The run-time counterpart of ZORDLL_INPUT_KEY_EVENTS.
    return changeSetting(input, &CKBManager::SetKeyEvents, report);
}

int32_t ZORDLL_C_CALL zordll_input_key_events(ZORDllInput* input, int32_t* report) {
    return readSetting(input, &CKBManager::KeyEvents, report);
}

int32_t ZORDLL_C_CALL zordll_input_set_sticky_keys(ZORDllInput* input, int32_t sticky) {
    // The run-time counterpart of ZORDLL_INPUT_STICKY_KEYS.
    return changeSetting(input, &CKBManager::SetStickyKeys, sticky);
}

int32_t ZORDLL_C_CALL zordll_input_sticky_keys(ZORDllInput* input, int32_t* sticky) {
    return readSetting(input, &CKBManager::StickyKeys, sticky);
}

int32_t ZORDLL_C_CALL zordll_input_set_text_input(ZORDllInput* input, int32_t text) {
    // The run-time counterpart of ZORDLL_INPUT_TEXT_INPUT.
    return changeSetting(input, &CKBManager::SetTextInput, text);
}

int32_t ZORDLL_C_CALL zordll_input_text_input(ZORDllInput* input, int32_t* text) {
    return readSetting(input, &CKBManager::TextInput, text);
}

int32_t ZORDLL_C_CALL zordll_input_dropped_key_events(ZORDllInput* input, uint64_t* dropped) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // The count is passed on as the manager gives it; nothing here resets it.
    if (!given(handle, dropped))
        return ZORDLL_ERROR_ARGUMENT;
    *dropped = handle->keys.DroppedKeyEvents();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_frame_from_messages(ZORDllInput* input, int32_t on) {
    // The run-time counterpart of ZORDLL_INPUT_FRAME_FROM_MESSAGES.
    return changeSetting(input, &CKBManager::SetFrameFromMessages, on);
}

int32_t ZORDLL_C_CALL zordll_input_frame_from_messages(ZORDllInput* input, int32_t* on) {
    return readSetting(input, &CKBManager::FrameFromMessages, on);
}

int32_t ZORDLL_C_CALL zordll_input_waiting_transitions(ZORDllInput* input, uint32_t* waiting) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // Finding no transitions is not an error here: the host gets 0 and ZORDLL_OK, where the peek
    // would return ZORDLL_NONE_WAITING.
    if (!given(handle, waiting))
        return ZORDLL_ERROR_ARGUMENT;
    *waiting = static_cast<uint32_t>(handle->keys.WaitingTransitions());
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_dropped_transitions(ZORDllInput* input, uint64_t* dropped) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, dropped))
        return ZORDLL_ERROR_ARGUMENT;
    *dropped = handle->keys.DroppedTransitions();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_peek_transition(ZORDllInput* input,
                                                   ZORDllTransition* transition) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, transition))
        return ZORDLL_ERROR_ARGUMENT;
    // The host has to fill in the size before the call; anything below 24 is refused before a byte
    // is written.
    if (!sizeKnown(*transition))
        return ZORDLL_ERROR_STRUCT_SIZE;
    // The transition goes to a local first, so when none is waiting the host's structure stays
    // untouched.
    CKBTransition waiting;
    if (!handle->keys.PeekTransition(&waiting))
        return ZORDLL_NONE_WAITING;
    copyTransition(waiting, *transition);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_next_transition(ZORDllInput* input,
                                                   ZORDllTransition* transition) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // Only the handle is required: a null transition takes the next one and discards it.
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // The size is checked before the take. Checked afterwards, a refusal would lose a transition
    // already removed.
    if (transition && !sizeKnown(*transition))
        return ZORDLL_ERROR_STRUCT_SIZE;
    // The local gives the manager somewhere to write even when the host passed null.
    CKBTransition taken;
    if (!handle->keys.NextTransition(&taken))
        return ZORDLL_NONE_WAITING;
    if (transition)
        copyTransition(taken, *transition);
    return ZORDLL_OK;
}
