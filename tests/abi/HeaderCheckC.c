/* A C host's translation unit that uses every function, type and constant of the C interface,
 * for check_headers.py --language c: it must compile without a warning under each set of
 * options a C host may choose (a default calling convention of /Gz or /Gv, /Zp packing), and
 * every function must be found, by its plain name, in ZORDll's import library. It is linked,
 * never run. Every build also compiles it as C90 and, through HeaderCheck98.cpp, as C++98,
 * both with -pedantic (tests/capi/CMakeLists.txt). */
#include <ZORDll/zordll.h>

/* Calls the event functions and folds their results and the event's fields into one return value.
   Each field is read by name, so one renamed or removed in the header stops the compile here. */
static int32_t useEvents(ZORDllInput* input) {
    ZORDllEvent events[4];
    uint32_t written = 0, waiting = 0;
    /* C90 wants declarations before statements, so the first call initialises the last variable.
       The 4 is the length of `events` and has to change with it. */
    int32_t result = zordll_input_poll(input, events, ZORDLL_EVENT_SIZE, 4, &written);
    result |= zordll_input_events(input, events, ZORDLL_EVENT_SIZE, 4, &written);
    result |= zordll_input_waiting_events(input, &waiting);
    /* The casts keep the inner sum in unsigned arithmetic, and one conversion brings it back to
       int32_t, so signed and unsigned operands are not mixed. */
    return result + (int32_t)(events[0].code + (uint32_t)events[0].value + events[0].modifiers +
                              (uint32_t)events[0].x + (uint32_t)events[0].y);
}

/* Being static, this helper must stay called from zorHeaderCheck, or compilers can warn that it is
   unused. */
static int32_t useKeyboardAndMouse(ZORDllInput* input) {
    static const uint8_t keys[] = {0x1E, 0x2A};
    /* The constness is part of the check: neither C nor C++ converts between `uint8_t**` and
       `const uint8_t**` implicitly, so `&states` must match the declared parameter exactly. */
    const uint8_t* states = NULL;
    int32_t value = 0, x = 0, y = 0;
    uint32_t milliseconds = 0;
    /* Positional, as C90 has no designated initialisers: the structure's size, then a zero for
       each of the four fields summed at the end. A field added to the structure needs its own
       zero, or a missing-initialiser warning may appear. */
    ZORDllMouseState mouse = {sizeof(ZORDllMouseState), 0, 0, 0, 0};
    int32_t result = zordll_input_read_keyboard(input);
    result |= zordll_input_key_down(input, 0x39, &value);
    /* The 2 is the number of entries in `keys`. */
    result |= zordll_input_keys_down(input, keys, 2, &value);
    result |= zordll_input_key_states(input, &states);
    result |= zordll_input_clear_keys(input);
    result |= zordll_input_acquire(input, ZORDLL_DEVICE_KEYBOARD | ZORDLL_DEVICE_MOUSE);
    result |= zordll_input_unacquire(input, ZORDLL_DEVICE_MOUSE);
    result |= zordll_input_set_cooperative_level(input, ZORDLL_DEVICE_KEYBOARD, 6);
    result |= zordll_input_keep_mouse_acquired(input, 1);
    result |= zordll_input_read_mouse(input, &mouse);
    result |= zordll_input_mouse_state(input, &mouse);
    result |= zordll_input_set_mouse_mode(input, 0);
    result |= zordll_input_mouse_mode(input, &value);
    result |= zordll_input_cursor(input, &x, &y);
    result |= zordll_input_set_mouse_precision(input, 2);
    result |= zordll_input_mouse_precision(input, &value);
    result |= zordll_input_double_click_time(input, &milliseconds);
    result |= zordll_input_chord_ended(input, &value);
    return result + mouse.x + mouse.y + mouse.z + (int32_t)mouse.buttons;
}

/* Covers virtual keys, window messages, transitions and recording in the same way: results are
   OR-ed together and every output goes in by address, which checks its exact type. */
static int32_t useMessagesAndRecording(ZORDllInput* input) {
    uint8_t* keys = NULL;
    int32_t value = 0;
    uint32_t waiting = 0;
    /* These stay 64 bits wide because a pointer to a narrower integer does not convert to
       `uint64_t*`. */
    uint64_t dropped = 0, polls = 0, events = 0;
    /* Nine initialisers: the size and the eight fields the return statement adds up. */
    ZORDllTransition transition = {sizeof(ZORDllTransition), 0, 0, 0, 0, 0, 0, 0, 0};
    /* Unlike the key states above, this pointer is to writable bytes, so `keys` has no const. */
    int32_t result = zordll_input_virtual_keys(input, &keys);
    result |= zordll_input_virtual_key_down(input, 0x01, &value);
    result |= zordll_input_refresh_virtual_keys(input);
    result |= zordll_input_window_message(input, NULL, 0x0201, 0, 0);
    result |= zordll_input_message_mode(input, &value);
    result |= zordll_input_end_message_mode(input);
    result |= zordll_input_set_extra_buttons(input, 1);
    result |= zordll_input_extra_buttons(input, &value);
    result |= zordll_input_waiting_transitions(input, &waiting);
    result |= zordll_input_dropped_transitions(input, &dropped);
    result |= zordll_input_peek_transition(input, &transition);
    result |= zordll_input_next_transition(input, &transition);
    /* A string literal also checks that the path parameter is pointer to const char; C++98 with
       -pedantic can warn about a plain `char*`. */
    result |= zordll_record_open(input, "check.session");
    result |= zordll_record_poll(input);
    result |= zordll_record_close(input);
    result |= zordll_record_is_open(input, &value);
    result |= zordll_record_counts(input, &polls, &events);
    result |= zordll_record_error(input, &value);
    return result + transition.x + transition.y + (int32_t)transition.time + transition.hwheel +
           transition.buttons + transition.pressed + transition.released + transition.modifiers;
}

/* The constants a host compares with. */
static int32_t useConstants(void) {
    /* The sum means nothing; it only makes the compiler resolve each name. A constant new to the
       interface is checked only once it is added here. */
    return ZORDLL_OK + ZORDLL_MORE_EVENTS + ZORDLL_NONE_WAITING + ZORDLL_ERROR_ARGUMENT +
           ZORDLL_ERROR_STRUCT_SIZE + ZORDLL_ERROR_NO_MEMORY + ZORDLL_ERROR_INIT +
           ZORDLL_ERROR_NO_DEVICE + ZORDLL_ERROR_NOT_ACQUIRED + ZORDLL_ERROR_REFUSED +
           ZORDLL_ERROR_EVENTS_WAITING + ZORDLL_ERROR_NO_PLACE + ZORDLL_ERROR_NOT_RECORDING +
           ZORDLL_ERROR_FILE + ZORDLL_ERROR_DIRECTINPUT + ZORDLL_EVENT_MOUSEMOVE +
           ZORDLL_EVENT_LBUTTONDOWN + ZORDLL_EVENT_LBUTTONUP + ZORDLL_EVENT_LBUTTONDBLCLK +
           ZORDLL_EVENT_RBUTTONDOWN + ZORDLL_EVENT_RBUTTONDBLCLK + ZORDLL_EVENT_RBUTTONUP +
           ZORDLL_EVENT_MBUTTONDOWN + ZORDLL_EVENT_MBUTTONUP + ZORDLL_EVENT_DRAGX +
           ZORDLL_EVENT_DRAGY + ZORDLL_EVENT_WHEEL + ZORDLL_EVENT_XBUTTON1DOWN +
           ZORDLL_EVENT_XBUTTON1UP + ZORDLL_EVENT_XBUTTON2DOWN + ZORDLL_EVENT_XBUTTON2UP +
           ZORDLL_EVENT_HWHEEL + ZORDLL_MOD_LBUTTON + ZORDLL_MOD_RBUTTON + ZORDLL_MOD_MBUTTON +
           ZORDLL_MOD_CONTROL + ZORDLL_MOD_SHIFT + ZORDLL_MOD_ALT + ZORDLL_BUTTON_LEFT +
           ZORDLL_BUTTON_RIGHT + ZORDLL_BUTTON_MIDDLE + ZORDLL_BUTTON_X1 + ZORDLL_BUTTON_X2 +
           ZORDLL_KEY_SHIFT + ZORDLL_KEY_CONTROL + ZORDLL_KEY_ALT + ZORDLL_INPUT_EXTRA_BUTTONS +
           ZORDLL_END_OF_SESSION + ZORDLL_ERROR_SESSION + ZORDLL_ERROR_DEVICES_OPEN;
}

/* The explicit __cdecl fixes this function's calling convention whatever default /Gz or /Gv sets.
   It has external linkage and reaches all the helpers, so their calls stay referenced for the
   linker. */
void __cdecl zorHeaderCheck(void) {
    ZORDllInputInfo info = {sizeof(ZORDllInputInfo), 0, NULL, NULL, 1, 1, 6, 2};
    ZORDllInput* input = NULL;
    uint32_t version = 0;
    int32_t result = zordll_input_create(&info, &input);
    result |= zordll_get_version(&version);
    result |= zordll_input_init(input, &info);
    /* C leaves the order of these three calls unspecified, which is harmless because none depends
       on another's result and the code is only linked. */
    result |= useEvents(input) + useKeyboardAndMouse(input) + useMessagesAndRecording(input);
    result |= zordll_input_release(input);
    /* Destroy comes last, as every earlier call takes the handle. */
    result |= zordll_input_destroy(input);
    (void)zordll_result_message(result + useConstants() + (int32_t)version + (int32_t)info.flags);
}
