/** \file
 * \brief ZORDll's C interface: the input module for hosts written in C, or in any language
 * that calls C, and for hosts of any compiler. \since 1.2
 *
 * The same ZORDll.dll serves hosts built with Visual C++, clang-cl, mingw-w64 gcc or clang:
 * these functions have plain names (`zordll_input_poll`, not decorated by a C++ ABI), take and
 * return fixed-size integers, opaque handles and structures laid out alike by every
 * compiler, and pass no C runtime object (no `FILE`, no memory to free) across. They are
 * another view of the C++ classes of `<ZORDll/ZORInput.h>`: a ::ZORDllInput owns one
 * ZORInputDevice, one CKBManager and a queue for the events, and a poll reports exactly
 * the events the device would send a ZORInputSink.
 *
 *     ZORDllInputInfo info = {0};
 *     info.size = sizeof info;                // first, always: the structure's version
 *     info.window = hwnd;
 *     info.instance = GetModuleHandleA(NULL);
 *     info.keyboard = info.mouse = 1;
 *     ZORDllInput* input = NULL;
 *     if (zordll_input_create(&info, &input) != ZORDLL_OK) ...
 *     // in the window procedure, for every message (optional: every click, see the guide)
 *     zordll_input_window_message(input, hwnd, msg, wParam, lParam);
 *     // every frame
 *     ZORDllEvent events[64];
 *     uint32_t count;
 *     int32_t more = zordll_input_poll(input, events, sizeof *events, 64, &count);
 *     // ... events[0] to events[count - 1]; while more is ZORDLL_MORE_EVENTS,
 *     // zordll_input_events takes the rest
 *     zordll_input_destroy(input);
 *
 * Every function but zordll_result_message returns a result: 0 or more for success
 * (::ZORDLL_OK, or ::ZORDLL_MORE_EVENTS and ::ZORDLL_NONE_WAITING, which say more), below 0
 * for a failure; zordll_result_message names it. A null handle is ::ZORDLL_ERROR_ARGUMENT.
 * Results come back through pointers the caller passes, which must not be null.
 *
 * Structures carry their size in their first field: a host sets it to `sizeof` the structure
 * it was compiled with. Later versions add fields at the end only, so a host compiled against
 * this header keeps working with later DLLs (docs/versioning.md).
 * \thread As for the classes: one call at a time for a handle, on the thread that pumps its
 * window's messages. */
#ifndef ZORDLL_ZORDLL_H
#define ZORDLL_ZORDLL_H

#include <ZORDll/ZORVersion.h>

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#ifdef ZORDLL_BUILDING
#define ZORDLL_C_API __declspec(dllexport)
#else
#define ZORDLL_C_API __declspec(dllimport)
#endif
#define ZORDLL_C_CALL __cdecl
#else
/** \brief Marks the functions ZORDll.dll exports: dllexport while the module itself is built,
 * dllimport for hosts on Windows; default visibility on the simulated platform. */
#define ZORDLL_C_API __attribute__((visibility("default")))
/** \brief The calling convention of every function: __cdecl on Windows, whatever the host's
 * default (/Gz, /Gv); nothing on the simulated platform. */
#define ZORDLL_C_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/** \brief The results of the functions. \since 1.2 */
enum ZORDllResultCode {
    ZORDLL_OK = 0,           /**< Success. */
    ZORDLL_MORE_EVENTS = 1,  /**< Success: the array is full and more events wait for it. */
    ZORDLL_NONE_WAITING = 2, /**< Success: no transition waits; nothing was written. */
    /** Success: the replayed session has no poll left; nothing was done
     * (ZORDll/sim/zordll_sim.h). */
    ZORDLL_END_OF_SESSION = 3,
    /** A null handle or pointer, or a value outside its range (a device that is not
     * ::ZORDLL_DEVICE_KEYBOARD or ::ZORDLL_DEVICE_MOUSE, a flag this version does not know). */
    ZORDLL_ERROR_ARGUMENT = -1,
    /** A structure's size field, or an event size, below the size of that structure in the
     * first version that has it. */
    ZORDLL_ERROR_STRUCT_SIZE = -2,
    ZORDLL_ERROR_NO_MEMORY = -3, /**< The handle could not be allocated. */
    /** Opening the devices failed (ZORInputDevice::Init): a null instance, a window
     * DirectInput refuses, or a failing DirectInput step. */
    ZORDLL_ERROR_INIT = -4,
    /** The keyboard or the mouse asked for is not open: the handle was set up without it,
     * or released. */
    ZORDLL_ERROR_NO_DEVICE = -5,
    /** The device could not be read or acquired: the window is in the background, or lost
     * the input (DIERR_INPUTLOST, DIERR_NOTACQUIRED, DIERR_OTHERAPPHASPRIO). Polls acquire
     * it again. */
    ZORDLL_ERROR_NOT_ACQUIRED = -6,
    /** DirectInput refused the change: a cooperative level while the device is acquired, an
     * axis mode. */
    ZORDLL_ERROR_REFUSED = -7,
    /** Events of the previous poll still wait: take them (zordll_input_events) before the
     * next poll, which did not poll. */
    ZORDLL_ERROR_EVENTS_WAITING = -8,
    /** TalUtil already has eight keyboard managers in the message-fed mode (or asked for the
     * extra buttons). */
    ZORDLL_ERROR_NO_PLACE = -9,
    ZORDLL_ERROR_NOT_RECORDING = -10, /**< No recording is open. */
    /** The recording's file could not be opened or written; zordll_record_error gives the
     * system's error number. */
    ZORDLL_ERROR_FILE = -11,
    ZORDLL_ERROR_DIRECTINPUT = -12, /**< DirectInput failed in another way. */
    /** A session file could not be read, or is not well formed; zordll_replay_problem says why
     * (ZORDll/sim/zordll_sim.h). */
    ZORDLL_ERROR_SESSION = -13,
    /** The simulation cannot be reset while a handle holds devices: release or destroy it first
     * (ZORDll/sim/zordll_sim.h). */
    ZORDLL_ERROR_DEVICES_OPEN = -14
};

/** \brief Event codes, the ZORDllEvent::code of each event: the values of ::ZORInputMessage,
 * described there. \since 1.2 */
enum ZORDllEventCode {
    ZORDLL_EVENT_MOUSEMOVE = 1125,     /**< As IM_MOUSEMOVE; a position. */
    ZORDLL_EVENT_LBUTTONDOWN = 1126,   /**< As IM_LBUTTONDOWN; a position. */
    ZORDLL_EVENT_LBUTTONUP = 1127,     /**< As IM_LBUTTONUP; a position. */
    ZORDLL_EVENT_LBUTTONDBLCLK = 1128, /**< As IM_LBUTTONDBLCLK; a position. */
    ZORDLL_EVENT_RBUTTONDOWN = 1130,   /**< As IM_RBUTTONDOWN; a position. */
    ZORDLL_EVENT_RBUTTONDBLCLK = 1131, /**< As IM_RBUTTONDBLCLK (below RBUTTONUP); a position. */
    ZORDLL_EVENT_RBUTTONUP = 1132,     /**< As IM_RBUTTONUP; a position. */
    ZORDLL_EVENT_MBUTTONDOWN = 1133,   /**< As IM_MBUTTONDOWN; a position. */
    ZORDLL_EVENT_MBUTTONUP = 1134,     /**< As IM_MBUTTONUP; a position. */
    ZORDLL_EVENT_DRAGX = 1139,         /**< As IM_DRAGX; the value is the x delta. */
    ZORDLL_EVENT_DRAGY = 1140,         /**< As IM_DRAGY; the value is the y delta. */
    ZORDLL_EVENT_WHEEL = 1141,         /**< As IM_WHEEL; the value is the turn. */
    ZORDLL_EVENT_XBUTTON1DOWN = 1142,  /**< As IM_XBUTTON1DOWN; a position. */
    ZORDLL_EVENT_XBUTTON1UP = 1143,    /**< As IM_XBUTTON1UP; a position. */
    ZORDLL_EVENT_XBUTTON2DOWN = 1144,  /**< As IM_XBUTTON2DOWN; a position. */
    ZORDLL_EVENT_XBUTTON2UP = 1145,    /**< As IM_XBUTTON2UP; a position. */
    ZORDLL_EVENT_HWHEEL = 1146,        /**< As IM_HWHEEL; the value is the turn. */
    /** As IM_KEYDOWN; the value holds the scan code in bits 0 to 7 and the virtual key in bits
     * 8 to 15. \since 1.3 */
    ZORDLL_EVENT_KEYDOWN = 1147,
    ZORDLL_EVENT_KEYUP = 1148,     /**< As IM_KEYUP; the value as for a key down. \since 1.3 */
    ZORDLL_EVENT_KEYREPEAT = 1149, /**< As IM_KEYREPEAT; the value as for a key down. \since 1.3 */
    ZORDLL_EVENT_CHAR = 1150       /**< As IM_CHAR; the value is the code point. \since 1.3 */
};

/** \brief The bits of ZORDllEvent::modifiers: the values of ::ZORInputModifier, not Windows'
 * MK_ values. \since 1.2 */
enum ZORDllModifier {
    ZORDLL_MOD_LBUTTON = 0x01, /**< Left button down. */
    ZORDLL_MOD_RBUTTON = 0x02, /**< Right button down. */
    ZORDLL_MOD_MBUTTON = 0x04, /**< Middle button down. */
    ZORDLL_MOD_CONTROL = 0x08, /**< Either control key down. */
    ZORDLL_MOD_SHIFT = 0x10,   /**< Either shift key down. */
    ZORDLL_MOD_ALT = 0x20      /**< Either alt key down. */
};

/** \brief The bits of ZORDllTransition::buttons, pressed and released (::CKBButton). \since 1.2 */
enum ZORDllButton {
    ZORDLL_BUTTON_LEFT = 0x01,   /**< Left button. */
    ZORDLL_BUTTON_RIGHT = 0x02,  /**< Right button. */
    ZORDLL_BUTTON_MIDDLE = 0x04, /**< Middle button. */
    ZORDLL_BUTTON_X1 = 0x08,     /**< First extra button. */
    ZORDLL_BUTTON_X2 = 0x10      /**< Second extra button. */
};

/** \brief The bits of ZORDllTransition::modifiers (::CKBModifierKey; not those of
 * ::ZORDllModifier). \since 1.2 */
enum ZORDllKey {
    ZORDLL_KEY_SHIFT = 0x01,   /**< Either shift key. */
    ZORDLL_KEY_CONTROL = 0x02, /**< Either control key. */
    ZORDLL_KEY_ALT = 0x04      /**< Either alt key. */
};

/** \brief The devices of zordll_input_acquire, zordll_input_unacquire and
 * zordll_input_set_cooperative_level. \since 1.2 */
enum ZORDllDevice {
    ZORDLL_DEVICE_KEYBOARD = 0x01, /**< The system keyboard. */
    ZORDLL_DEVICE_MOUSE = 0x02     /**< The system mouse. */
};

/** \brief The bits of ZORDllInputInfo::flags. \since 1.2 */
enum ZORDllInputFlag {
    /** Report the extra buttons and the horizontal wheel of the message-fed mode, as
     * zordll_input_set_extra_buttons does. */
    ZORDLL_INPUT_EXTRA_BUTTONS = 0x01,
    /** Report the key events of the message-fed mode, as zordll_input_set_key_events does.
     * \since 1.3 */
    ZORDLL_INPUT_KEY_EVENTS = 0x02,
    /** Keep every tap for the keyboard's reads, as zordll_input_set_sticky_keys does.
     * \since 1.3 */
    ZORDLL_INPUT_STICKY_KEYS = 0x04,
    /** Report the characters typed, as zordll_input_set_text_input does. \since 1.3 */
    ZORDLL_INPUT_TEXT_INPUT = 0x08,
    /** Make each poll from the window's messages (the cursor, the wheel, the key state), as
     * zordll_input_set_frame_from_messages does. \since 1.3 */
    ZORDLL_INPUT_FRAME_FROM_MESSAGES = 0x10
};

/** \brief The bound of the message-fed mode (::CKB_TRANSITION_CAPACITY), for a host that
 * sizes its own arrays of transitions: how many wait between two polls. \since 1.2.1 */
enum ZORDllLimit {
    ZORDLL_TRANSITION_CAPACITY = 2048, /**< Transitions kept between two polls. */
    /** Key events and characters kept between two polls (::CKB_KEY_EVENT_CAPACITY). \since 1.3 */
    ZORDLL_KEY_EVENT_CAPACITY = 2048
};

/** \brief The size of ZORDllEvent in this version, for the `eventSize` of zordll_input_poll
 * and zordll_input_events. \since 1.2 */
#define ZORDLL_EVENT_SIZE ((uint32_t)sizeof(ZORDllEvent))

/** \brief An input handle: a device with its keyboard manager and its event queue, made by
 * zordll_input_create and freed by zordll_input_destroy. \since 1.2
 *
 * A handle is a number the DLL gives, not the address of its memory: at most 1,024 handles live
 * at once. As a debugging aid, not a promise, a handle already destroyed is refused by every
 * function with ::ZORDLL_ERROR_ARGUMENT, also once its memory serves a new handle, until
 * millions of handles later (4,194,303 made in the same place on 32-bit). */
typedef struct ZORDllInput ZORDllInput;
/** \brief The set-up of a handle. \since 1.2 */
typedef struct ZORDllInputInfo ZORDllInputInfo;
/** \brief One event. \since 1.2 */
typedef struct ZORDllEvent ZORDllEvent;
/** \brief The mouse's raw state. \since 1.2 */
typedef struct ZORDllMouseState ZORDllMouseState;
/** \brief One transition of the message-fed mode. \since 1.2 */
typedef struct ZORDllTransition ZORDllTransition;

/** \brief What zordll_input_create and zordll_input_init set a handle up with: the fields of
 * ZORInputInit. Zero it, then set the size and what is wanted.
 *
 * Every field is four bytes or a pointer, at an offset that is a multiple of its size, so
 * that the structure has one layout under any packing. \since 1.2 */
struct ZORDllInputInfo {
    uint32_t size;  /**< `sizeof(ZORDllInputInfo)`; at least this version's size. */
    uint32_t flags; /**< ::ZORDllInputFlag bits; 0 for none. */
    void* window;   /**< The host's top-level window (an HWND) the devices are bound to. */
    /** The instance handle (an HINSTANCE) given to DirectInput8Create: the program's own,
     * GetModuleHandle(NULL). Set-up fails when it is null. */
    void* instance;
    int32_t keyboard; /**< Nonzero: open the system keyboard. */
    int32_t mouse;    /**< Nonzero: open the system mouse (its wheel feeds the wheel events). */
    /** Not read, as ZORInputInit::dwCoopLevel: the devices open at level 6
     * (DISCL_NONEXCLUSIVE | DISCL_FOREGROUND); zordll_input_set_cooperative_level changes it. */
    uint32_t coopLevel;
    /** The movement threshold in pixels: a move needs both axes to move by more than this
     * between two polls. Negative: every quiet poll sends a move. */
    int32_t mousePrecision;
};

/** \brief One event of a poll, as ZORInputSink::OnInputMessage receives it, with the
 * position unpacked. Five four-byte fields; arrays of it take ::ZORDLL_EVENT_SIZE as their
 * `eventSize`. \since 1.2 */
struct ZORDllEvent {
    uint32_t code; /**< A ::ZORDllEventCode. */
    /** The packed position, a drag delta, a wheel turn, a key's scan code and virtual key, or
     * a character's code point, by the code. */
    int32_t value;
    uint32_t modifiers; /**< The ::ZORDllModifier bits of the event's step. */
    /** For the codes whose value is a position: its screen x, the low 16 bits of the value
     * as a signed number. For the others (drags, wheels, keys, characters): 0. */
    int32_t x;
    /** For the codes whose value is a position: its screen y, the high 16 bits of the value
     * as a signed number. For the others: 0. */
    int32_t y;
};

/** \brief The mouse's raw state: the axes and buttons of the last read (ZORMousePos,
 * ZORInputDevice::IsMSDown). \since 1.2 */
struct ZORDllMouseState {
    uint32_t size; /**< `sizeof(ZORDllMouseState)`; at least this version's size. */
    int32_t x; /**< X axis: the motion since the last read in relative mode, else the position. */
    int32_t y; /**< Y axis, as x. */
    int32_t z; /**< The wheel: the turn since the last read in relative mode, else the position. */
    uint32_t buttons; /**< Bit i set when button i (0 to 7) was down. */
};

/** \brief A press or release, or a horizontal wheel turn, as the window's message brought it
 * (CKBTransition). \since 1.2 */
struct ZORDllTransition {
    uint32_t size;     /**< `sizeof(ZORDllTransition)`; at least this version's size. */
    int32_t x;         /**< The message's position, screen x. */
    int32_t y;         /**< The message's position, screen y. */
    uint32_t time;     /**< The message's time, on GetTickCount's clock. */
    int32_t hwheel;    /**< The horizontal wheel's turn; 0 for a button transition. */
    uint8_t buttons;   /**< The ::ZORDllButton bits down after it. */
    uint8_t pressed;   /**< The ::ZORDllButton bits it pressed. */
    uint8_t released;  /**< The ::ZORDllButton bits it released. */
    uint8_t modifiers; /**< The ::ZORDllKey bits down when the window received it. */
};

/** \name Results and version
 * @{ */

/** \brief What a result means, in a few words; the one function that returns no result.
 * \param result a result of any function here.
 * \return a static, never null string, such as "success" or "no recording is open";
 * "unknown result" for a value that is none of ::ZORDllResultCode. \since 1.2 */
ZORDLL_C_API const char* ZORDLL_C_CALL zordll_result_message(int32_t result);

/** \brief The version of the DLL, as ZORDLL_VERSION gives the headers' (major * 10000 +
 * minor * 100 + patch).
 * \param version receives it.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_get_version(uint32_t* version);

/** @}
 * \name Handles
 * @{ */

/** \brief Makes a handle and opens the devices the set-up asks for (ZORInputDevice::Init).
 *
 * The handle's memory, the event queue included, is allocated here once, in one block of
 * about 324 KB (323,800 bytes on 64-bit Linux, 323,792 on 64-bit Windows, 323,704 on 32-bit
 * Windows); no later call allocates. Nearly all of it is the queue's room: 26,888 events of
 * 12 bytes, what one poll can deliver, full backlogs of transitions and of key events
 * included.
 * \param info the set-up; copied, so it may go once the call returns.
 * \param input receives the handle, or null on failure.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_STRUCT_SIZE, ::ZORDLL_ERROR_NO_MEMORY (also with 1,024
 * handles live), ::ZORDLL_ERROR_INIT, or ::ZORDLL_ERROR_NO_PLACE for
 * ::ZORDLL_INPUT_EXTRA_BUTTONS (or the
 * flags of 1.3) without a free place; nothing is left behind. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_create(const ZORDllInputInfo* info,
                                                       ZORDllInput** input);

/** \brief Closes the recording, releases the devices, ends the message-fed mode and frees the
 * handle. Call it before destroying the window, if its messages still reach the handle. From
 * its start the handle is refused, so the window's messages its tear-down sends (the capture
 * given back) do not reach it.
 * \param input the handle, or null (nothing happens).
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_ARGUMENT for a handle already destroyed. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_destroy(ZORDllInput* input);

/** \brief Sets the handle up again: releases its devices and opens them as `info` asks (a
 * new window, or after zordll_input_release); the keyboard manager and its mode stay.
 * \param input the handle.
 * \param info the set-up.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_STRUCT_SIZE; ::ZORDLL_ERROR_INIT, after which the handle
 * holds no device (as after zordll_input_release) and keeps its earlier threshold;
 * ::ZORDLL_ERROR_NO_PLACE as for zordll_input_create. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_init(ZORDllInput* input,
                                                     const ZORDllInputInfo* info);

/** \brief Releases the keyboard and the mouse (ZORInputDevice::Release); the settings stay.
 * \param input the handle.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_release(ZORDllInput* input);

/** @}
 * \name The keyboard
 * @{ */

/** \brief Reads the keyboard's scan codes (ZORInputDevice::GainKeyBoardState).
 * \param input the handle.
 * \return ::ZORDLL_OK, also when the read failed and the keyboard was acquired again (every
 * key then reads as up until the next read); ::ZORDLL_ERROR_NO_DEVICE without a keyboard;
 * ::ZORDLL_ERROR_NOT_ACQUIRED when it cannot be acquired (the window is in the background).
 * \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_read_keyboard(ZORDllInput* input);

/** \brief Whether a key was down at the last read (ZORInputDevice::IsDown).
 * \param input the handle.
 * \param key a DirectInput scan code (DIK_ value), such as 0x39 for space.
 * \param down receives 1 when it was down, else 0.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_key_down(ZORDllInput* input, uint8_t key,
                                                         int32_t* down);

/** \brief Whether every one of a set of keys was down at the last read
 * (ZORInputDevice::IsKeyDown).
 * \param input the handle.
 * \param keys the scan codes; may be null when `count` is 0.
 * \param count how many.
 * \param down receives 1 when each was down (also for no key), else 0.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_keys_down(ZORDllInput* input, const uint8_t* keys,
                                                          uint32_t count, int32_t* down);

/** \brief The 256 bytes of the last read, one per scan code, bit 0x80 set for a key down
 * (ZORInputDevice::GetKeyStatePtr).
 * \param input the handle.
 * \param states receives the bytes' address, valid for the handle's lifetime.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_key_states(ZORDllInput* input,
                                                           const uint8_t** states);

/** \brief Sets every key of the last read to up (ZORInputDevice::Clear).
 * \param input the handle.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_clear_keys(ZORDllInput* input);

/** @}
 * \name The devices' access
 * @{ */

/** \brief Acquires devices (ZORInputDevice::KeyAcquire, ZORInputDevice::MouseAcquire).
 * \param input the handle.
 * \param devices ::ZORDllDevice bits.
 * \return ::ZORDLL_OK, also when a device was acquired already; ::ZORDLL_ERROR_NO_DEVICE when
 * one is not open (nothing is done); ::ZORDLL_ERROR_NOT_ACQUIRED when the mouse cannot be
 * (the keyboard's result is not known). \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_acquire(ZORDllInput* input, uint32_t devices);

/** \brief Gives up devices (ZORInputDevice::KeyUnAcquire, ZORInputDevice::MouseUnAcquire),
 * as a new cooperative level needs.
 * \param input the handle.
 * \param devices ::ZORDllDevice bits.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_DEVICE when one is not open (nothing is done).
 * \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_unacquire(ZORDllInput* input, uint32_t devices);

/** \brief Sets a device's cooperative level (ZORInputDevice::SetKeyboardLevel,
 * ZORInputDevice::SetMouseLevel); unacquire it first.
 * \param input the handle.
 * \param device ::ZORDLL_DEVICE_KEYBOARD or ::ZORDLL_DEVICE_MOUSE.
 * \param flags DirectInput's DISCL_ flags.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_DEVICE; ::ZORDLL_ERROR_REFUSED. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_cooperative_level(ZORDllInput* input,
                                                                      uint32_t device,
                                                                      uint32_t flags);

/** \brief Whether polls keep the mouse acquired after reading its wheel (the default), or
 * give it up again (ZORInputDevice::resumemouseAcquire, ZORInputDevice::stopmouseAcquire).
 * \param input the handle.
 * \param keep nonzero to keep it.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_keep_mouse_acquired(ZORDllInput* input,
                                                                    int32_t keep);

/** @}
 * \name The mouse
 * @{ */

/** \brief Reads the mouse's raw state (ZORInputDevice::GainMouseState); on failure every axis
 * and button reads as 0.
 * \param input the handle.
 * \param state receives the axes and buttons read; may be null.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_STRUCT_SIZE; ::ZORDLL_ERROR_NO_DEVICE without a mouse;
 * ::ZORDLL_ERROR_NOT_ACQUIRED; ::ZORDLL_ERROR_DIRECTINPUT. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_read_mouse(ZORDllInput* input,
                                                           ZORDllMouseState* state);

/** \brief The axes and buttons of the last mouse read, a poll's included; reads nothing.
 * \param input the handle.
 * \param state receives them.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_STRUCT_SIZE. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_mouse_state(ZORDllInput* input,
                                                            ZORDllMouseState* state);

/** \brief Switches the mouse between absolute and relative axes (ZORInputDevice::SetMouseMode).
 * \param input the handle.
 * \param absolute nonzero for absolute axes.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_DEVICE without a mouse; ::ZORDLL_ERROR_REFUSED (the
 * mode is still taken as asked for, and the mouse left unacquired until the next poll).
 * \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_mouse_mode(ZORDllInput* input,
                                                               int32_t absolute);

/** \brief The axis mode last asked for (ZORInputDevice::IsMouseAbs).
 * \param input the handle.
 * \param absolute receives 1 for absolute, 0 for relative.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_mouse_mode(ZORDllInput* input, int32_t* absolute);

/** \brief Where the last poll found the cursor (ZORInputDevice::GetCursorPos), in screen
 * pixels; (0, 0) before the first.
 * \param input the handle.
 * \param x receives the screen x.
 * \param y receives the screen y.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_cursor(ZORDllInput* input, int32_t* x, int32_t* y);

/** \brief Sets the movement threshold (ZORInputDevice::SetMousePrecision); the next set-up
 * replaces it.
 * \param input the handle.
 * \param precision a move needs both axes to change by more than this, in pixels.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_mouse_precision(ZORDllInput* input,
                                                                    int32_t precision);

/** \brief The movement threshold (ZORInputDevice::GetMousePrecision).
 * \param input the handle.
 * \param precision receives it.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_mouse_precision(ZORDllInput* input,
                                                                int32_t* precision);

/** \brief The double-click time the polls time releases with: the system's when the handle
 * was last set up.
 * \param input the handle.
 * \param milliseconds receives it.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_double_click_time(ZORDllInput* input,
                                                                  uint32_t* milliseconds);

/** \brief Whether the left-plus-right chord has fully ended
 * (ZORInputDevice::IsFullEndDoubleButtonDown).
 * \param input the handle.
 * \param ended receives 0 from the poll that sees both buttons down until the one that sees
 * both up, else 1.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_chord_ended(ZORDllInput* input, int32_t* ended);

/** @}
 * \name Polls and events
 * @{ */

/** \brief One poll (ZORInputDevice::DealMouse): reads the mouse's wheel, the cursor and the
 * keyboard manager's buttons and modifier keys, delivers the message-fed mode's transitions,
 * and writes the poll's events, in the order the device sends them, into the array.
 *
 * The events that do not fit wait in the handle, for zordll_input_events; a poll while
 * any wait does not poll.
 * \param input the handle.
 * \param events the array; may be null when `capacity` is 0.
 * \param eventSize `sizeof(ZORDllEvent)`, ::ZORDLL_EVENT_SIZE: the array's stride.
 * \param capacity how many events the array holds.
 * \param written receives how many were written.
 * \return ::ZORDLL_OK when every event of the poll was written; ::ZORDLL_MORE_EVENTS when
 * more wait; ::ZORDLL_ERROR_EVENTS_WAITING (nothing polled, nothing written);
 * ::ZORDLL_ERROR_STRUCT_SIZE. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_poll(ZORDllInput* input, ZORDllEvent* events,
                                                     uint32_t eventSize, uint32_t capacity,
                                                     uint32_t* written);

/** \brief Takes waiting events of the last poll, oldest first.
 * \param input the handle.
 * \param events the array; may be null when `capacity` is 0.
 * \param eventSize `sizeof(ZORDllEvent)`, ::ZORDLL_EVENT_SIZE.
 * \param capacity how many events the array holds.
 * \param written receives how many were written.
 * \return ::ZORDLL_OK when none is left waiting; ::ZORDLL_MORE_EVENTS when more wait;
 * ::ZORDLL_ERROR_STRUCT_SIZE. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_events(ZORDllInput* input, ZORDllEvent* events,
                                                       uint32_t eventSize, uint32_t capacity,
                                                       uint32_t* written);

/** \brief How many events of the last poll wait.
 * \param input the handle.
 * \param waiting receives the count.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_waiting_events(ZORDllInput* input,
                                                               uint32_t* waiting);

/** @}
 * \name The keyboard manager and its message-fed mode
 * @{ */

/** \brief The keyboard manager's 256 bytes, one per virtual key (CKBManager::KeyState), as
 * the last poll or zordll_input_refresh_virtual_keys left them; the host may write them.
 * \param input the handle.
 * \param keys receives the bytes' address, valid for the handle's lifetime.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_virtual_keys(ZORDllInput* input, uint8_t** keys);

/** \brief Whether a virtual key was down at the last refresh: bit 0x80 of its byte
 * (CKBManager::IsDown).
 * \param input the handle.
 * \param vk a virtual-key code (VK_ value).
 * \param down receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_virtual_key_down(ZORDllInput* input, uint8_t vk,
                                                                 int32_t* down);

/** \brief Refreshes the keyboard manager's bytes (CKBManager::Refresh); in the message-fed
 * mode this takes one waiting transition, which the next poll then does not deliver.
 * \param input the handle.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_refresh_virtual_keys(ZORDllInput* input);

/** \brief Feeds one window message to the keyboard manager (CKBManager::OnWindowMessage):
 * call it from the window procedure with every message, before your own handling. The
 * first call starts the message-fed mode for that window, in which every press and release
 * is kept with its message's position and time until the next poll delivers it.
 * \param input the handle.
 * \param window the window procedure's window (an HWND).
 * \param message the message.
 * \param wParam its WPARAM.
 * \param lParam its LPARAM.
 * \return ::ZORDLL_OK, also when TalUtil has no free place and the mode did not start
 * (zordll_input_message_mode says which). \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_window_message(ZORDllInput* input, void* window,
                                                               uint32_t message, uintptr_t wParam,
                                                               intptr_t lParam);

/** \brief Whether the keyboard manager is in the message-fed mode
 * (CKBManager::IsWindowMessageMode).
 * \param input the handle.
 * \param on receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_message_mode(ZORDllInput* input, int32_t* on);

/** \brief Leaves the message-fed mode (CKBManager::EndWindowMessageMode): drops the waiting
 * transitions, gives up the mouse capture it took and forgets the extra buttons.
 * \param input the handle.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_end_message_mode(ZORDllInput* input);

/** \brief Whether the message-fed mode reports the extra buttons X1 and X2 and the horizontal
 * wheel (CKBManager::SetExtraButtons); may be set before the mode starts.
 * \param input the handle.
 * \param report nonzero to report them.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_PLACE (nothing changes). \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_extra_buttons(ZORDllInput* input,
                                                                  int32_t report);

/** \brief Whether the extra buttons are reported (CKBManager::ExtraButtons).
 * \param input the handle.
 * \param report receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_extra_buttons(ZORDllInput* input, int32_t* report);

/** \brief Whether the message-fed mode reports the key events (CKBManager::SetKeyEvents):
 * every key message of the window, in order with the clicks, as ::ZORDLL_EVENT_KEYDOWN,
 * ::ZORDLL_EVENT_KEYUP and ::ZORDLL_EVENT_KEYREPEAT; may be set before the mode starts.
 * \param input the handle.
 * \param report nonzero to report them.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_PLACE (nothing changes). \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_key_events(ZORDllInput* input, int32_t report);

/** \brief Whether the key events are reported (CKBManager::KeyEvents).
 * \param input the handle.
 * \param report receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_key_events(ZORDllInput* input, int32_t* report);

/** \brief Whether the message-fed mode keeps every tap for the keyboard's reads
 * (CKBManager::SetStickyKeys): a key pressed since the last zordll_input_read_keyboard reads
 * as down after the next one, once, even when it was released before.
 * \param input the handle.
 * \param sticky nonzero to keep the taps.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_PLACE (nothing changes). \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_sticky_keys(ZORDllInput* input, int32_t sticky);

/** \brief Whether taps are kept (CKBManager::StickyKeys).
 * \param input the handle.
 * \param sticky receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_sticky_keys(ZORDllInput* input, int32_t* sticky);

/** \brief Whether the message-fed mode reports the characters typed (CKBManager::SetTextInput),
 * as ::ZORDLL_EVENT_CHAR with the Unicode code point: switch it on and off around a text
 * field.
 * \param input the handle.
 * \param text nonzero to report them.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_PLACE (nothing changes). \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_text_input(ZORDllInput* input, int32_t text);

/** \brief Whether the characters are reported (CKBManager::TextInput).
 * \param input the handle.
 * \param text receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_text_input(ZORDllInput* input, int32_t* text);

/** \brief How many key events and characters were not kept, past the
 * ::ZORDLL_KEY_EVENT_CAPACITY waiting, since the mode started (CKBManager::DroppedKeyEvents).
 * \param input the handle.
 * \param dropped receives the count.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_dropped_key_events(ZORDllInput* input,
                                                                   uint64_t* dropped);

/** \brief Whether each poll takes from the window's messages what they already tell instead of
 * asking the platform (CKBManager::SetFrameFromMessages): the cursor from the latest mouse
 * message (GetCursorPos only when the messages cannot know it), the wheel from WM_MOUSEWHEEL
 * (120 a notch; no DirectInput read of the mouse, so zordll_input_mouse_state gives only
 * what zordll_input_read_mouse reads), and the key state copied again only after an input
 * message, a focus change, or a call of this function with a nonzero `on`. May be set before
 * the mode starts; ending the mode forgets it.
 * \param input the handle.
 * \param on nonzero to make the polls from the messages.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NO_PLACE (nothing changes). \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_set_frame_from_messages(ZORDllInput* input,
                                                                        int32_t on);

/** \brief Whether the polls are made from the window's messages
 * (CKBManager::FrameFromMessages).
 * \param input the handle.
 * \param on receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.3 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_frame_from_messages(ZORDllInput* input,
                                                                    int32_t* on);

/** \brief How many transitions wait for the next poll (CKBManager::WaitingTransitions).
 * \param input the handle.
 * \param waiting receives the count, at most ::ZORDLL_TRANSITION_CAPACITY.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_waiting_transitions(ZORDllInput* input,
                                                                    uint32_t* waiting);

/** \brief How many transitions were merged into a later one past the
 * ::ZORDLL_TRANSITION_CAPACITY waiting since the mode started (CKBManager::DroppedTransitions).
 * \param input the handle.
 * \param dropped receives the count.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_dropped_transitions(ZORDllInput* input,
                                                                    uint64_t* dropped);

/** \brief The oldest waiting transition, left waiting (CKBManager::PeekTransition).
 * \param input the handle.
 * \param transition receives it.
 * \return ::ZORDLL_OK; ::ZORDLL_NONE_WAITING; ::ZORDLL_ERROR_STRUCT_SIZE. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_peek_transition(ZORDllInput* input,
                                                                ZORDllTransition* transition);

/** \brief Takes the oldest waiting transition and presents it in the keyboard manager's bytes
 * (CKBManager::NextTransition); the next poll does not deliver it.
 * \param input the handle.
 * \param transition receives it; may be null.
 * \return ::ZORDLL_OK; ::ZORDLL_NONE_WAITING; ::ZORDLL_ERROR_STRUCT_SIZE (nothing taken).
 * \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_input_next_transition(ZORDllInput* input,
                                                                ZORDllTransition* transition);

/** @}
 * \name Recording (ZORRecorder)
 * A handle records its polls into a session file, which zorreplay and the replay library
 * replay (docs/recording.md). The poll's events still come to the host.
 * @{ */

/** \brief Starts recording into a file, created or emptied; a recording already open is
 * closed first (ZORRecorder::Open). Extra buttons asked for before are named in the file.
 * \param input the handle.
 * \param path the session file's name, UTF-8, on Windows too, where it becomes the
 * wide-character name the file is opened with (at most 1,023 UTF-16 units; longer, or not
 * UTF-8, is ::ZORDLL_ERROR_FILE with EINVAL or ENAMETOOLONG).
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_FILE. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_record_open(ZORDllInput* input, const char* path);

/** \brief Writes the poll that just ended (ZORRecorder::Record): call it once a frame, after
 * zordll_input_poll. Once it returns the poll is in the file, whatever happens to the
 * process.
 * \param input the handle.
 * \return ::ZORDLL_OK; ::ZORDLL_ERROR_NOT_RECORDING; ::ZORDLL_ERROR_FILE. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_record_poll(ZORDllInput* input);

/** \brief Ends the recording and cuts the file to its text (ZORRecorder::Close).
 * \param input the handle.
 * \return ::ZORDLL_OK, also with nothing open; ::ZORDLL_ERROR_FILE when the file could not be
 * written completely. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_record_close(ZORDllInput* input);

/** \brief Whether a recording is open (ZORRecorder::IsOpen).
 * \param input the handle.
 * \param open receives 1 or 0.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_record_is_open(ZORDllInput* input, int32_t* open);

/** \brief The polls written and the events delivered since the recording was opened
 * (ZORRecorder::Polls, ZORRecorder::Events).
 * \param input the handle.
 * \param polls receives the polls.
 * \param events receives the events.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_record_counts(ZORDllInput* input, uint64_t* polls,
                                                        uint64_t* events);

/** \brief The error number of the first failure since the recording was opened
 * (ZORRecorder::Error): EINVAL, ENOENT, ENOSPC...
 * \param input the handle.
 * \param error receives it, 0 when there was none.
 * \return ::ZORDLL_OK. \since 1.2 */
ZORDLL_C_API int32_t ZORDLL_C_CALL zordll_record_error(ZORDllInput* input, int32_t* error);

/** @} */

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* ZORDLL_ZORDLL_H */
