/** \file
 * \brief The simulated platform and the replay of session files, through the C interface: for
 * hosts written in C, or in any language that calls C, that test their input code on Linux.
 * \since 1.3
 *
 * The C view of ZORDll/sim/ZORSim.h and ZORDll/replay/ZORReplay.h, in the Linux build's
 * libZORDll only (the Windows DLLs have none of it): plain functions, fixed-size integers and
 * result codes, as in ZORDll/zordll.h, whose handles they drive.
 *
 *     void* window = NULL;
 *     void* instance = NULL;
 *     zordll_sim_reset();                      // a fresh desktop and release clocks
 *     zordll_sim_create_window(&window);       // in the foreground
 *     zordll_sim_instance(&instance);
 *     ... zordll_input_create with window and instance ...
 *     zordll_sim_set_cursor_pos(300, 200);
 *     zordll_sim_set_virtual_key(0x01, 0x80);  // VK_LBUTTON down
 *     zordll_input_poll(input, ...);           // IM_LBUTTONDOWN at (300, 200)
 *
 * A session file replays into a handle poll by poll:
 *
 *     ZORDllReplay* replay = NULL;
 *     zordll_replay_create(&replay);
 *     if (zordll_replay_open(replay, "tour.session", 500) != ZORDLL_OK) ... zordll_replay_problem
 *     zordll_replay_window(replay, &window);   // the handle is made after the open
 *     ... zordll_input_create ...
 *     int32_t result;
 *     while ((result = zordll_replay_step(replay, input, events, ZORDLL_EVENT_SIZE, 64,
 *                                         &count)) >= 0 && result != ZORDLL_END_OF_SESSION)
 *         ... events[0] to events[count - 1]; zordll_input_events for the rest ...
 *     zordll_replay_destroy(replay);
 *
 * The simulation keeps one desktop for the process and is not thread-safe: one thread drives
 * it. Every function returns a result (ZORDll/zordll.h); results come back through pointers,
 * which must not be null. */
#ifndef ZORDLL_SIM_ZORDLL_SIM_H
#define ZORDLL_SIM_ZORDLL_SIM_H

#include <ZORDll/zordll.h>

#ifdef __cplusplus
extern "C" {
#endif

/** \name The simulated desktop
 * What ZORDll/sim/ZORSim.h does for a C++ host. Windows are those zordll_sim_create_window
 * makes; virtual-key codes and scan codes are Windows' and DirectInput's. */
/**@{*/

/** \brief Resets the simulation and the module's process-wide release clocks: no window,
 * the cursor at (0, 0), tick count 0, double-click time 500 ms, every key, button and axis at
 * rest, no window procedure; the next release of each button starts its double-click clock, as
 * in a fresh process (zorsim::reset, zorsim::resetReleaseClocks).
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_DEVICES_OPEN while a handle holds devices (release or
 * destroy it first), and nothing is reset. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_reset(void);

/** \brief The instance handle to give a handle's set-up (ZORDllInputInfo::instance).
 * \param instance receives it, never null.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_instance(void** instance);

/** \brief Makes a top-level window and brings it to the foreground (zorsim::createWindow).
 * \param window receives it; valid until the next reset.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_create_window(void** window);

/** \brief Brings a window to the foreground; the one that loses it loses its foreground
 * devices' acquisition (zorsim::setForeground).
 * \param window a window of zordll_sim_create_window; null for another application's.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_foreground(void* window);

/** \brief Places a window's client area on the screen: what the positions of its messages are
 * measured from (zorsim::setClientOrigin); (0, 0) for a new window.
 * \param window a window of zordll_sim_create_window; another is left alone.
 * \param x the screen x of the client area's left edge.
 * \param y the screen y of its top edge.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_client_origin(void* window, int32_t x, int32_t y);

/** \brief Moves the cursor: what the next poll finds (zorsim::setCursorPos).
 * \param x the screen x.
 * \param y the screen y.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_cursor_pos(int32_t x, int32_t y);

/** \brief Sets one byte of the virtual-key state, which the keyboard manager reads for the
 * buttons and the modifier keys of a poll (zorsim::setVirtualKey): 0x80 for down, 0 for up.
 * \param vk the virtual-key code: 0x01 the left button, 0x02 the right, 0x04 the middle, 0x10
 * Shift, 0x11 Ctrl, 0x12 Alt...
 * \param value the byte (bit 0x80: down; bit 0x01: toggled).
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_virtual_key(uint8_t vk, uint8_t value);

/** \brief Presses or releases a key of the keyboard device, which zordll_input_read_keyboard
 * reads (zorsim::setScanKey).
 * \param code the DirectInput scan code, such as 0x39 for space.
 * \param down nonzero for down.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_scan_key(uint8_t code, int32_t down);

/** \brief Presses or releases a button of the mouse device, which zordll_input_read_mouse
 * reads (zorsim::setMouseButton); the events follow the virtual keys, not these.
 * \param button the button, 0 to 7.
 * \param down nonzero for down.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_ARGUMENT for a button above 7. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_mouse_button(uint32_t button, int32_t down);

/** \brief Moves the mouse device: relative motion for its next read (zorsim::moveMouse).
 * \param dx the motion along x.
 * \param dy the motion along y.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_move_mouse(int32_t dx, int32_t dy);

/** \brief Turns the wheel: what the next poll reports as a wheel turn (zorsim::turnWheel).
 * \param dz the turn, 120 a notch, positive away from the user.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_turn_wheel(int32_t dz);

/** \brief Sets the tick count, GetTickCount's answer, which times releases for double clicks
 * (zorsim::setTickCount).
 * \param ticks the count, in milliseconds.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_tick_count(uint32_t ticks);

/** \brief Advances the tick count, wrapping past 2^32 as Windows' does (zorsim::advanceTicks).
 * \param ticks the milliseconds to add.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_advance_ticks(uint32_t ticks);

/** \brief Sets the system's double-click time, which a handle takes at its set-up
 * (zorsim::setDoubleClickTime).
 * \param milliseconds the double-click time.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_set_double_click_time(uint32_t milliseconds);

/** \brief A window procedure of the host's: receives the messages the simulation sends its
 * windows, as Windows calls a window procedure; a host's forwards each to its handle with
 * zordll_input_window_message, as its real one does. \since 1.3 */
typedef void(ZORDLL_C_CALL* ZORDllSimWindowProcedure)(void* context, void* window, uint32_t message,
                                                      uintptr_t wParam, intptr_t lParam);

/** \brief Sets the procedure that receives the messages of zordll_sim_send_message and of a
 * replay, and those the simulation sends itself: WM_CAPTURECHANGED, from inside the call that
 * gives up the capture (zorsim::setWindowProcedure).
 * \param procedure the procedure; null for none, as after a reset or a replay's open, when
 * messages are not delivered.
 * \param context passed to every call of it.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL
zordll_sim_set_window_procedure(ZORDllSimWindowProcedure procedure, void* context);

/** \brief Delivers a window message to the window procedure as Windows dispatches one taken
 * from the queue: while it runs, the message's time and position are `time` and (x, y), which
 * the keyboard manager reads for the transition (zorsim::sendMessage).
 * \param window the window.
 * \param message the message, such as WM_LBUTTONDOWN (0x0201).
 * \param wParam its WPARAM.
 * \param lParam its LPARAM: for the button messages the position in the client area, x in the
 * low 16 bits and y in the high 16.
 * \param time the message's time, on the tick count's clock.
 * \param x the cursor's screen x when the message was posted.
 * \param y its screen y.
 * \return ::ZORDLL_OK, also with no procedure set (nothing is delivered). \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_sim_send_message(void* window, uint32_t message,
                                                           uintptr_t wParam, intptr_t lParam,
                                                           uint32_t time, int32_t x, int32_t y);

/**@}*/

/** \name Replaying a session file
 * A session file (docs/session-format.md), recorded by zorrecord, zordll_record_open or
 * ZORRecorder, replayed on the simulated desktop poll by poll into the host's handle, as
 * zorreplay::Session replays it into a C++ host's device. One session at a time: it drives the
 * simulation's one desktop. */
/**@{*/

/** \brief A replay: made by zordll_replay_create, freed by zordll_replay_destroy. \since 1.3 */
typedef struct ZORDllReplay ZORDllReplay;
/** \brief What a poll of a replay read. \since 1.3 */
typedef struct ZORDllReplayPoll ZORDllReplayPoll;

/** \brief The poll a replay made last (zorreplay::SessionState). Every field is at an offset
 * that is a multiple of its size. \since 1.3 */
struct ZORDllReplayPoll {
    uint32_t size;    /**< `sizeof(ZORDllReplayPoll)`; at least this version's size. */
    uint32_t tick;    /**< The tick count during the poll, wrapping past 2^32. */
    uint64_t poll;    /**< The poll's number, 1 for the first. */
    uint64_t line;    /**< The line of the file that made it, 1 for the first. */
    uint64_t elapsed; /**< Milliseconds since the session's start, across wraps. */
};

/** \brief Makes a replay with no session open.
 * \param replay receives it.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_MEMORY. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_create(ZORDllReplay** replay);

/** \brief Closes the session and frees the replay.
 * \param replay the replay, or null (nothing happens).
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_destroy(ZORDllReplay* replay);

/** \brief Reads a session file and checks every line (zorreplay::Session::open). When it is
 * well formed, resets the simulation as zordll_sim_reset does, with one window in the
 * foreground and the double-click time given; the first poll is then still to come. Make the
 * handle after it, for zordll_replay_window, and set the window procedure after it too.
 * \param replay the replay; a session it had open is closed.
 * \param path the session file, UTF-8; a regular file, as it is read twice.
 * \param doubleClickTime the double-click time the simulated system reports, in ms (zorreplay's
 * is 500).
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_SESSION when the file cannot be read or is not well
 * formed (zordll_replay_problem says why); ::ZORDLL_ERROR_DEVICES_OPEN as for
 * zordll_sim_reset (the file is not read). \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_open(ZORDllReplay* replay, const char* path,
                                                      uint32_t doubleClickTime);

/** \brief The session's window, for a handle's set-up.
 * \param replay the replay.
 * \param window receives it; null before a successful open.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_window(ZORDllReplay* replay, void** window);

/** \brief Moves to the next poll: sends the window's messages of the file before it to the
 * window procedure, in order, and sets the desktop (cursor, virtual keys, scan codes, wheel,
 * tick count) to its input (zorreplay::Session::next); the host then polls as its frame does.
 * \param replay the replay.
 * \return ::ZORDLL_OK; ::ZORDLL_END_OF_SESSION after the last poll, or with no session open;
 * ::ZORDLL_ERROR_SESSION when the file changed since it was opened. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_next(ZORDllReplay* replay);

/** \brief One poll of the session into a handle: zordll_replay_next, then the usual frame,
 * zordll_input_read_keyboard and zordll_input_poll, whose events it writes into the array as
 * zordll_input_poll does (the rest wait for zordll_input_events).
 * \param replay the replay.
 * \param input the handle, made after the open for the session's window.
 * \param events the array; may be null when `capacity` is 0.
 * \param eventSize `sizeof(ZORDllEvent)`, ::ZORDLL_EVENT_SIZE.
 * \param capacity how many events the array holds.
 * \param written receives how many were written.
 * \return as zordll_input_poll: ::ZORDLL_OK, ::ZORDLL_MORE_EVENTS; or as zordll_replay_next,
 * with nothing written; ::ZORDLL_ERROR_EVENTS_WAITING, ::ZORDLL_ERROR_STRUCT_SIZE and
 * ::ZORDLL_ERROR_ARGUMENT before anything is done. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_step(ZORDllReplay* replay, ZORDllInput* input,
                                                      ZORDllEvent* events, uint32_t eventSize,
                                                      uint32_t capacity, uint32_t* written);

/** \brief What the poll just made read: its number, line and tick count.
 * \param replay the replay.
 * \param poll receives it; zeros before the first poll.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_STRUCT_SIZE. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_poll_info(ZORDllReplay* replay,
                                                           ZORDllReplayPoll* poll);

/** \brief How many problems the last open or poll found.
 * \param replay the replay.
 * \param listed receives how many zordll_replay_problem gives, at most 10.
 * \param unlisted receives how many more were found.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_problems(ZORDllReplay* replay, uint32_t* listed,
                                                          uint64_t* unlisted);

/** \brief One problem, as a line of text: "FILE:LINE: expected ...", or "cannot open FILE:
 * REASON" (zorreplay::Problem::text).
 * \param replay the replay.
 * \param index the problem, 0 for the first found.
 * \param text receives the text, valid until the replay's next open, next or step, or its
 * destruction.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_ARGUMENT for an index past the listed ones. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_problem(ZORDllReplay* replay, uint32_t index,
                                                         const char** text);

/** \brief The name a session file and zorreplay give a DirectInput scan code, such as "space"
 * for 0x39 or "lshift" for 0x2A.
 * \param code the scan code.
 * \param name receives the name, a static string; null for a code without one.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_ARGUMENT for a code above 255. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_replay_key_name(uint32_t code, const char** name);

/**@}*/

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZORDLL_SIM_ZORDLL_SIM_H */
