// The keyboard manager's bytes and its message-fed mode.
#include "Handle.h"

using zordll::given;
using zordll::sizeKnown;

namespace {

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

// A setting of the keyboard manager that takes one of TalUtil's places when on.
int32_t setSetting(ZORDllInput* input, bool (CKBManager::*set)(bool), int32_t on) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    return (input->keys.*set)(on != 0) ? ZORDLL_OK : ZORDLL_ERROR_NO_PLACE;
}

int32_t getSetting(ZORDllInput* input, bool (CKBManager::*get)() const, int32_t* on) {
    if (!given(input, on))
        return ZORDLL_ERROR_ARGUMENT;
    *on = (input->keys.*get)() ? 1 : 0;
    return ZORDLL_OK;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_input_virtual_keys(ZORDllInput* input, uint8_t** keys) {
    if (!given(input, keys))
        return ZORDLL_ERROR_ARGUMENT;
    *keys = input->keys.KeyState();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_virtual_key_down(ZORDllInput* input, uint8_t vk, int32_t* down) {
    if (!given(input, down))
        return ZORDLL_ERROR_ARGUMENT;
    *down = input->keys.IsDown(vk) ? 1 : 0;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_refresh_virtual_keys(ZORDllInput* input) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    input->keys.Refresh();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_window_message(ZORDllInput* input, void* window,
                                                  uint32_t message, uintptr_t wParam,
                                                  intptr_t lParam) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    input->keys.OnWindowMessage(window, message, static_cast<WPARAM>(wParam),
                                static_cast<LPARAM>(lParam));
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_message_mode(ZORDllInput* input, int32_t* on) {
    if (!given(input, on))
        return ZORDLL_ERROR_ARGUMENT;
    *on = input->keys.IsWindowMessageMode() ? 1 : 0;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_end_message_mode(ZORDllInput* input) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    input->keys.EndWindowMessageMode();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_set_extra_buttons(ZORDllInput* input, int32_t report) {
    return setSetting(input, &CKBManager::SetExtraButtons, report);
}

int32_t ZORDLL_C_CALL zordll_input_extra_buttons(ZORDllInput* input, int32_t* report) {
    return getSetting(input, &CKBManager::ExtraButtons, report);
}

int32_t ZORDLL_C_CALL zordll_input_set_frame_from_messages(ZORDllInput* input, int32_t on) {
    return setSetting(input, &CKBManager::SetFrameFromMessages, on);
}

int32_t ZORDLL_C_CALL zordll_input_frame_from_messages(ZORDllInput* input, int32_t* on) {
    return getSetting(input, &CKBManager::FrameFromMessages, on);
}

int32_t ZORDLL_C_CALL zordll_input_waiting_transitions(ZORDllInput* input, uint32_t* waiting) {
    if (!given(input, waiting))
        return ZORDLL_ERROR_ARGUMENT;
    *waiting = static_cast<uint32_t>(input->keys.WaitingTransitions());
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_dropped_transitions(ZORDllInput* input, uint64_t* dropped) {
    if (!given(input, dropped))
        return ZORDLL_ERROR_ARGUMENT;
    *dropped = input->keys.DroppedTransitions();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_peek_transition(ZORDllInput* input,
                                                   ZORDllTransition* transition) {
    if (!given(input, transition))
        return ZORDLL_ERROR_ARGUMENT;
    if (!sizeKnown(*transition))
        return ZORDLL_ERROR_STRUCT_SIZE;
    CKBTransition waiting;
    if (!input->keys.PeekTransition(&waiting))
        return ZORDLL_NONE_WAITING;
    copyTransition(waiting, *transition);
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_input_next_transition(ZORDllInput* input,
                                                   ZORDllTransition* transition) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    if (transition && !sizeKnown(*transition))
        return ZORDLL_ERROR_STRUCT_SIZE;
    CKBTransition taken;
    if (!input->keys.NextTransition(&taken))
        return ZORDLL_NONE_WAITING;
    if (transition)
        copyTransition(taken, *transition);
    return ZORDLL_OK;
}
