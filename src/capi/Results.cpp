// The results of the C interface, their messages and the version.
#include <ZORDll/zordll.h>

namespace {

// One row of the table below: a result code and the fixed text given for it.
struct Message {
    int32_t result;
    const char* text;
};

// Rows are found by value, so their order is free. A result code without a row here is reported as
// unknown, so a new code needs its own row.
constexpr Message kMessages[] = {
    {ZORDLL_OK, "success"},
    {ZORDLL_MORE_EVENTS, "more events are waiting"},
    {ZORDLL_NONE_WAITING, "no transition is waiting"},
    {ZORDLL_END_OF_SESSION, "the session has no poll left"},
    {ZORDLL_ERROR_ARGUMENT, "a null handle or pointer, or a value out of range"},
    {ZORDLL_ERROR_STRUCT_SIZE, "a structure's size is below its size in this version"},
    {ZORDLL_ERROR_NO_MEMORY, "out of memory"},
    {ZORDLL_ERROR_INIT, "the devices could not be opened"},
    {ZORDLL_ERROR_NO_DEVICE, "the device is not open"},
    {ZORDLL_ERROR_NOT_ACQUIRED, "the device is not acquired: the window is in the background"},
    {ZORDLL_ERROR_REFUSED, "DirectInput refused the change"},
    {ZORDLL_ERROR_EVENTS_WAITING, "events of the previous poll are waiting"},
    {ZORDLL_ERROR_NO_PLACE, "no free place for another message-fed keyboard manager"},
    {ZORDLL_ERROR_NOT_RECORDING, "no recording is open"},
    {ZORDLL_ERROR_FILE, "the recording's file could not be written"},
    {ZORDLL_ERROR_DIRECTINPUT, "DirectInput failed"},
    {ZORDLL_ERROR_SESSION, "the session file cannot be read or is not well formed"},
    {ZORDLL_ERROR_DEVICES_OPEN, "devices are open: release every handle before the reset"},
};

} // namespace

// The search is linear and stops at the first match. The text is a string literal in either case,
// so the caller never gets null and must not free or change it.
const char* ZORDLL_C_CALL zordll_result_message(int32_t result) {
    for (const Message& message : kMessages)
        if (message.result == result)
            return message.text;
    return "unknown result";
}

// The version is the one this module was built with, so a host can compare it with the
// ZORDLL_VERSION of its own header.
int32_t ZORDLL_C_CALL zordll_get_version(uint32_t* version) {
    if (!version)
        return ZORDLL_ERROR_ARGUMENT;
    *version = ZORDLL_VERSION;
    return ZORDLL_OK;
}
