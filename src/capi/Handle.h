// What a handle of the C interface stands for: the C++ classes a host would own, in one block.
// Its device reports to the recorder, which forwards every event to the queue, recording or
// not. What every poll reads comes first, the queue's room last: a poll without events touches
// none of it, and after the platform calls of a poll fewer pages are cold.
#pragma once

#include "EventQueue.h"

#include <ZORDll/ZORRecorder.h>
#include <ZORDll/zordll.h>

#include <TalUtil/KBManager.h>

namespace zordll {

struct Handle {
    CKBManager keys;
    ZORInputDevice device;
    EventQueue events{room};
    ZORRecorder recorder{&events};
    // What the device holds since its last set-up, which the classes do not tell.
    bool keyboard = false;
    bool mouse = false;
    DWORD doubleClickTime = 0;
    StoredEvent room[kPollEvents];
};

// The handles a host holds are numbers, not the blocks' addresses: a place in a table of the
// module's and the place's generation, which the handle's destruction moves on. A destroyed
// handle then names nothing, even once its block's memory is given to a new handle
// (Handles.cpp).
constexpr unsigned kHandlePlaces = 1024;

// The handle for a block just made; null when every place is taken.
ZORDllInput* giveHandle(Handle* block);
// The block a handle stands for; null for null, a destroyed handle or a value never given.
Handle* handleOf(const ZORDllInput* input);
// Takes back a live handle: from now on it names nothing.
void takeBackHandle(const ZORDllInput* input);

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
