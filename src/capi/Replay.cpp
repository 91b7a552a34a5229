// Session files replayed into C handles: zorreplay::Session under plain names. Built into the
// module for the simulated platform only (src/CMakeLists.txt).
#include <ZORDll/replay/ZORReplay.h>
#include <ZORDll/sim/zordll_sim.h>

#include "Handle.h"
#include "KeyNames.h"
#include "Simulation.h"

#include <new>
#include <string>
#include <vector>

using zordll::given;

// The strings in texts own the characters that zordll_replay_problem hands out. Such a pointer
// lasts until keepTexts runs again, in an open or in a next that fails on a problem, or until the
// handle is destroyed.
struct ZORDllReplay {
    zorreplay::Session session;
    bool polled = false;            // a poll has been made since the open
    std::vector<std::string> texts; // the problems' texts, as zordll_replay_problem gives them
};

namespace {

// The problems found so far, as text.
void keepTexts(ZORDllReplay& replay) {
    replay.texts.clear();
    for (const zorreplay::Problem& problem : replay.session.problems())
        replay.texts.push_back(problem.text());
}

// Listed and unlisted problems are summed so that a new one always changes the total, even when it
// is only counted and the list stays the same length. zordll_replay_next depends on that.
uint64_t problemsFound(const zorreplay::Session& session) {
    return session.problems().size() + session.unlistedProblems();
}

// What a step needs before it moves on: a live handle with no event waiting, and an array.
int32_t checkStep(ZORDllInput* input, const ZORDllEvent* events, uint32_t eventSize,
                  uint32_t capacity) {
    // The waiting-events call doubles as the check of the input handle: any result other than zero
    // ends the step and goes back to the caller.
    uint32_t waiting = 0;
    if (const int32_t problem = zordll_input_waiting_events(input, &waiting))
        return problem;
    // A null array is accepted as long as the capacity is 0.
    if (capacity && !events)
        return ZORDLL_ERROR_ARGUMENT;
    if (eventSize < sizeof(ZORDllEvent))
        return ZORDLL_ERROR_STRUCT_SIZE;
    // Refused before the session moves, so the caller can fetch the waiting events and repeat the
    // step without losing a poll of the session.
    return waiting ? ZORDLL_ERROR_EVENTS_WAITING : ZORDLL_OK;
}

} // namespace

int32_t ZORDLL_C_CALL zordll_replay_create(ZORDllReplay** replay) {
    if (!replay)
        return ZORDLL_ERROR_ARGUMENT;
    *replay = new (std::nothrow) ZORDllReplay;
    // The nothrow form of new gives null when the handle's memory cannot be had, which becomes a
    // result code here.
    return *replay ? ZORDLL_OK : ZORDLL_ERROR_NO_MEMORY;
}

int32_t ZORDLL_C_CALL zordll_replay_destroy(ZORDllReplay* replay) {
    // Deleting null does nothing, so destroying a null handle also succeeds.
    delete replay;
    return ZORDLL_OK;
}

// An open refused for its arguments or for open devices leaves the handle's session and texts as
// they were. Once the session itself has tried, the texts are replaced whether it succeeded or
// not, so the reasons for a failure can be read afterwards.
int32_t ZORDLL_C_CALL zordll_replay_open(ZORDllReplay* replay, const char* path,
                                         uint32_t doubleClickTime) {
    if (!given(replay, path))
        return ZORDLL_ERROR_ARGUMENT;
    // The open resets the simulation, as zordll_sim_reset does.
    if (zordll::devicesOpen())
        return ZORDLL_ERROR_DEVICES_OPEN;
    const bool opened = replay->session.open(path, doubleClickTime);
    replay->polled = false;
    keepTexts(*replay);
    return opened ? ZORDLL_OK : ZORDLL_ERROR_SESSION;
}

int32_t ZORDLL_C_CALL zordll_replay_window(ZORDllReplay* replay, void** window) {
    if (!given(replay, window))
        return ZORDLL_ERROR_ARGUMENT;
    *window = replay->session.window();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_replay_next(ZORDllReplay* replay) {
    if (!replay)
        return ZORDLL_ERROR_ARGUMENT;
    // The session's next() returns false both at the end and on a problem, so the count from
    // before the call tells them apart. With 2 problems before and 2 after, the session has ended;
    // with 3 after, the texts are rebuilt and the result is an error.
    const uint64_t problems = problemsFound(replay->session);
    if (replay->session.next()) {
        replay->polled = true;
        return ZORDLL_OK;
    }
    if (problemsFound(replay->session) == problems)
        return ZORDLL_END_OF_SESSION;
    keepTexts(*replay);
    return ZORDLL_ERROR_SESSION;
}

int32_t ZORDLL_C_CALL zordll_replay_step(ZORDllReplay* replay, ZORDllInput* input,
                                         ZORDllEvent* events, uint32_t eventSize, uint32_t capacity,
                                         uint32_t* written) {
    if (!given(replay, written))
        return ZORDLL_ERROR_ARGUMENT;
    *written = 0;
    // All checks come before the session advances, because a poll of the session that has been
    // taken is not put back.
    if (const int32_t problem = checkStep(input, events, eventSize, capacity))
        return problem;
    const int32_t next = zordll_replay_next(replay);
    if (next != ZORDLL_OK)
        return next;
    zordll_input_read_keyboard(input); // as a frame does; a handle without a keyboard reads none
    // The poll's own result is handed on. The session has already moved by then, so an error from
    // here does not mean that the step can be repeated.
    return zordll_input_poll(input, events, eventSize, capacity, written);
}

int32_t ZORDLL_C_CALL zordll_replay_poll_info(ZORDllReplay* replay, ZORDllReplayPoll* poll) {
    if (!given(replay, poll))
        return ZORDLL_ERROR_ARGUMENT;
    // The caller's structure size is checked before any field is written.
    if (!zordll::sizeKnown(*poll))
        return ZORDLL_ERROR_STRUCT_SIZE;
    const zorreplay::SessionState& input = replay->session.input();
    // Until a next has succeeded since the open, all four figures are given as 0. A next that
    // fails later does not clear the flag, so the figures still come from the session after its
    // end.
    const bool polled = replay->polled;
    poll->tick = polled ? input.tick : 0;
    poll->poll = polled ? input.polls : 0;
    poll->line = polled ? replay->session.line() : 0;
    poll->elapsed = polled ? input.elapsed : 0;
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_replay_problems(ZORDllReplay* replay, uint32_t* listed,
                                             uint64_t* unlisted) {
    if (!given(replay, listed, unlisted))
        return ZORDLL_ERROR_ARGUMENT;
    *listed = static_cast<uint32_t>(replay->texts.size());
    *unlisted = replay->session.unlistedProblems();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_replay_problem(ZORDllReplay* replay, uint32_t index,
                                            const char** text) {
    // The index is compared only once the pointers have passed. With 3 texts kept, 0 to 2 are
    // valid and 3 is refused; with none kept, every index is.
    if (!given(replay, text) || index >= replay->texts.size())
        return ZORDLL_ERROR_ARGUMENT;
    *text = replay->texts[index].c_str();
    return ZORDLL_OK;
}

int32_t ZORDLL_C_CALL zordll_replay_key_name(uint32_t code, const char** name) {
    // Checked before the cast to a byte, which would otherwise turn 256 into 0 and name another
    // key.
    if (!name || code > 255)
        return ZORDLL_ERROR_ARGUMENT;
    *name = zorreplay::scanCodeName(static_cast<std::uint8_t>(code));
    return ZORDLL_OK;
}
