// What a handle of the C interface is: the C++ classes a host would own, in one block. Its
// device reports to the recorder, which forwards every event to the queue, recording or not.
// What every poll reads comes first, the queue's room last: a poll without events touches
// none of it, and after the platform calls of a poll fewer pages are cold.
#pragma once

#include "EventQueue.h"

#include <ZORDll/ZORRecorder.h>
#include <ZORDll/zordll.h>

#include <TalUtil/KBManager.h>

struct ZORDllInput {
    CKBManager keys;
    ZORInputDevice device;
    zordll::EventQueue events{room};
    ZORRecorder recorder{&events};
    // What the device holds since its last set-up, which the classes do not tell.
    bool keyboard = false;
    bool mouse = false;
    DWORD doubleClickTime = 0;
    zordll::StoredEvent room[zordll::kPollEvents];
};

namespace zordll {

// Whether every pointer a call needs was given.
template <class... Pointers> bool given(const Pointers*... pointers) {
    return (... && (pointers != nullptr));
}

// A DirectInput result as the C interface gives it.
inline int32_t fromDirectInput(HRESULT result) {
    if (SUCCEEDED(result))
        return ZORDLL_OK;
    if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED || result == DIERR_OTHERAPPHASPRIO)
        return ZORDLL_ERROR_NOT_ACQUIRED;
    return ZORDLL_ERROR_DIRECTINPUT;
}

// Whether a structure the host passes is at least as large as it is in this version.
template <class Structure> bool sizeKnown(const Structure& structure) {
    return structure.size >= sizeof(Structure);
}

} // namespace zordll
