// The handle's recorder, which stands between its device and its queue.
#include "Handle.h"

using zordll::given;

namespace {

// The recorder answers with a bool, so each failure becomes ZORDLL_ERROR_FILE; zordll_record_error
// gives the recorder's own number for it.
int32_t fileResult(bool written) {
    return written ? ZORDLL_OK : ZORDLL_ERROR_FILE;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_record_open(ZORDllInput* input, const char* path) {
    if (!given(input, path))
        return ZORDLL_ERROR_ARGUMENT;
    // The device and the manager are passed by address. Both are members of the same handle as the
    // recorder, and destroying the handle closes the recorder before the device is released.
    return fileResult(input->recorder.Open(path, &input->device, &input->keys));
}

int32_t ZORDLL_C_CALL zordll_record_poll(ZORDllInput* input) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    // Asked first so that a host can tell a recording that was never opened from one whose file
    // failed; both would otherwise come back as ZORDLL_ERROR_FILE.
    if (!input->recorder.IsOpen())
        return ZORDLL_ERROR_NOT_RECORDING;
    return fileResult(input->recorder.Record());
}

// The result matters even at the end, since a failure in closing is reported here. Destroying a
// handle also closes the recorder, but drops that result.
int32_t ZORDLL_C_CALL zordll_record_close(ZORDllInput* input) {
    if (!input)
        return ZORDLL_ERROR_ARGUMENT;
    return fileResult(input->recorder.Close());
}

int32_t ZORDLL_C_CALL zordll_record_is_open(ZORDllInput* input, int32_t* open) {
    if (!given(input, open))
        return ZORDLL_ERROR_ARGUMENT;
    *open = input->recorder.IsOpen() ? 1 : 0;
    return ZORDLL_OK;
}

// Both pointers are required; neither count is written if one is null.
int32_t ZORDLL_C_CALL zordll_record_counts(ZORDllInput* input, uint64_t* polls, uint64_t* events) {
    if (!given(input, polls, events))
        return ZORDLL_ERROR_ARGUMENT;
    *polls = input->recorder.Polls();
    *events = input->recorder.Events();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_record_error(ZORDllInput* input, int32_t* error) {
    if (!given(input, error))
        return ZORDLL_ERROR_ARGUMENT;
    *error = input->recorder.Error();
    return ZORDLL_OK;
}
