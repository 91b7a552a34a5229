// The handle's recorder, which stands between its device and its queue.
#include "Handle.h"

using zordll::given;

namespace {

// The host learns only that the file failed; zordll_record_error gives the recorder's own error
// value.
int32_t fileResult(bool written) {
    return written ? ZORDLL_OK : ZORDLL_ERROR_FILE;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_record_open(ZORDllInput* input, const char* path) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, path))
        return ZORDLL_ERROR_ARGUMENT;
    // The recorder is given this handle's device and manager, both of which live in the same block
    // as the recorder itself.
    return fileResult(handle->recorder.Open(path, &handle->device, &handle->keys));
}

int32_t ZORDLL_C_CALL zordll_record_poll(ZORDllInput* input) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // Asked first, so that a poll without a recording is told apart from a failure to write.
    if (!handle->recorder.IsOpen())
        return ZORDLL_ERROR_NOT_RECORDING;
    return fileResult(handle->recorder.Record());
}

int32_t ZORDLL_C_CALL zordll_record_close(ZORDllInput* input) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!handle)
        return ZORDLL_ERROR_ARGUMENT;
    // Destroying a handle also closes its recorder but drops the result, so a host that needs to
    // know whether the file was completed should close it here first.
    return fileResult(handle->recorder.Close());
}

int32_t ZORDLL_C_CALL zordll_record_is_open(ZORDllInput* input, int32_t* open) {
    zordll::Handle* const handle = zordll::handleOf(input);
    if (!given(handle, open))
        return ZORDLL_ERROR_ARGUMENT;
    *open = handle->recorder.IsOpen() ? 1 : 0;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_record_counts(ZORDllInput* input, uint64_t* polls, uint64_t* events) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // Both pointers are required, even from a host that wants just one of the counts.
    if (!given(handle, polls, events))
        return ZORDLL_ERROR_ARGUMENT;
    *polls = handle->recorder.Polls();
    *events = handle->recorder.Events();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_record_error(ZORDllInput* input, int32_t* error) {
    zordll::Handle* const handle = zordll::handleOf(input);
    // The value is the recorder's own, not one of the ZORDLL_ERROR codes; the return value speaks
    // only of the arguments.
    if (!given(handle, error))
        return ZORDLL_ERROR_ARGUMENT;
    *error = handle->recorder.Error();
    return ZORDLL_OK;
}
