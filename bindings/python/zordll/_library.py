"""Finds and loads the module's library, and declares the prototype of every C function:
libZORDll.so of the Linux archive, or ZORDll.dll of any Windows archive (the C interface has the
same names in the mingw-w64 and the MSVC-ABI DLLs of a bitness). Every function is __cdecl, so
ctypes.CDLL calls it on both systems."""

import ctypes
import os
import sys

from ctypes import (POINTER, Structure, c_char_p, c_int32, c_uint8, c_uint32, c_uint64,
                    c_void_p)

c_intptr = ctypes.c_ssize_t
c_uintptr = ctypes.c_size_t
WINDOWS = sys.platform == "win32"
NAME = "ZORDll.dll" if WINDOWS else "libZORDll.so.1"
# Where the library lies from this file in an unpacked archive (share/ZORDll/python/zordll/).
ARCHIVE_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..",
                              "bin" if WINDOWS else "lib")


class InputInfo(Structure):
    _fields_ = [("size", c_uint32), ("flags", c_uint32), ("window", c_void_p),
                ("instance", c_void_p), ("keyboard", c_int32), ("mouse", c_int32),
                ("coopLevel", c_uint32), ("mousePrecision", c_int32)]


class CEvent(Structure):
    _fields_ = [("code", c_uint32), ("value", c_int32), ("modifiers", c_uint32), ("x", c_int32),
                ("y", c_int32)]


class MouseState(Structure):
    _fields_ = [("size", c_uint32), ("x", c_int32), ("y", c_int32), ("z", c_int32),
                ("buttons", c_uint32)]


class CTransition(Structure):
    _fields_ = [("size", c_uint32), ("x", c_int32), ("y", c_int32), ("time", c_uint32),
                ("hwheel", c_int32), ("buttons", c_uint8), ("pressed", c_uint8),
                ("released", c_uint8), ("modifiers", c_uint8)]


class ReplayPoll(Structure):
    _fields_ = [("size", c_uint32), ("tick", c_uint32), ("poll", c_uint64), ("line", c_uint64),
                ("elapsed", c_uint64)]


WINDOW_PROCEDURE = ctypes.CFUNCTYPE(None, c_void_p, c_void_p, c_uint32, c_uintptr, c_intptr)

R = c_int32  # every function's result, but zordll_result_message's
H = c_void_p  # a handle, ZORDllInput* or ZORDllReplay*
P = POINTER

# The C interface, ZORDll/zordll.h: (name, result type, argument types).
INTERFACE = [
    ("zordll_result_message", c_char_p, [c_int32]),
    ("zordll_get_version", R, [P(c_uint32)]),
    ("zordll_input_create", R, [P(InputInfo), P(H)]),
    ("zordll_input_destroy", R, [H]),
    ("zordll_input_init", R, [H, P(InputInfo)]),
    ("zordll_input_release", R, [H]),
    ("zordll_input_read_keyboard", R, [H]),
    ("zordll_input_key_down", R, [H, c_uint8, P(c_int32)]),
    ("zordll_input_keys_down", R, [H, P(c_uint8), c_uint32, P(c_int32)]),
    ("zordll_input_key_states", R, [H, P(P(c_uint8))]),
    ("zordll_input_clear_keys", R, [H]),
    ("zordll_input_acquire", R, [H, c_uint32]),
    ("zordll_input_unacquire", R, [H, c_uint32]),
    ("zordll_input_set_cooperative_level", R, [H, c_uint32, c_uint32]),
    ("zordll_input_keep_mouse_acquired", R, [H, c_int32]),
    ("zordll_input_read_mouse", R, [H, P(MouseState)]),
    ("zordll_input_mouse_state", R, [H, P(MouseState)]),
    ("zordll_input_set_mouse_mode", R, [H, c_int32]),
    ("zordll_input_mouse_mode", R, [H, P(c_int32)]),
    ("zordll_input_cursor", R, [H, P(c_int32), P(c_int32)]),
    ("zordll_input_set_mouse_precision", R, [H, c_int32]),
    ("zordll_input_mouse_precision", R, [H, P(c_int32)]),
    ("zordll_input_double_click_time", R, [H, P(c_uint32)]),
    ("zordll_input_chord_ended", R, [H, P(c_int32)]),
    ("zordll_input_poll", R, [H, P(CEvent), c_uint32, c_uint32, P(c_uint32)]),
    ("zordll_input_events", R, [H, P(CEvent), c_uint32, c_uint32, P(c_uint32)]),
    ("zordll_input_waiting_events", R, [H, P(c_uint32)]),
    ("zordll_input_virtual_keys", R, [H, P(P(c_uint8))]),
    ("zordll_input_virtual_key_down", R, [H, c_uint8, P(c_int32)]),
    ("zordll_input_refresh_virtual_keys", R, [H]),
    ("zordll_input_window_message", R, [H, c_void_p, c_uint32, c_uintptr, c_intptr]),
    ("zordll_input_message_mode", R, [H, P(c_int32)]),
    ("zordll_input_end_message_mode", R, [H]),
    ("zordll_input_set_extra_buttons", R, [H, c_int32]),
    ("zordll_input_extra_buttons", R, [H, P(c_int32)]),
    ("zordll_input_set_key_events", R, [H, c_int32]),
    ("zordll_input_key_events", R, [H, P(c_int32)]),
    ("zordll_input_set_sticky_keys", R, [H, c_int32]),
    ("zordll_input_sticky_keys", R, [H, P(c_int32)]),
    ("zordll_input_set_text_input", R, [H, c_int32]),
    ("zordll_input_text_input", R, [H, P(c_int32)]),
    ("zordll_input_dropped_key_events", R, [H, P(c_uint64)]),
    ("zordll_input_set_frame_from_messages", R, [H, c_int32]),
    ("zordll_input_frame_from_messages", R, [H, P(c_int32)]),
    ("zordll_input_waiting_transitions", R, [H, P(c_uint32)]),
    ("zordll_input_dropped_transitions", R, [H, P(c_uint64)]),
    ("zordll_input_peek_transition", R, [H, P(CTransition)]),
    ("zordll_input_next_transition", R, [H, P(CTransition)]),
    ("zordll_record_open", R, [H, c_char_p]),
    ("zordll_record_poll", R, [H]),
    ("zordll_record_close", R, [H]),
    ("zordll_record_is_open", R, [H, P(c_int32)]),
    ("zordll_record_counts", R, [H, P(c_uint64), P(c_uint64)]),
    ("zordll_record_error", R, [H, P(c_int32)]),
]

# The simulation and the replay, ZORDll/sim/zordll_sim.h: the Linux library's only.
SIMULATION = [
    ("zordll_sim_reset", R, []),
    ("zordll_sim_instance", R, [P(c_void_p)]),
    ("zordll_sim_create_window", R, [P(c_void_p)]),
    ("zordll_sim_set_foreground", R, [c_void_p]),
    ("zordll_sim_set_client_origin", R, [c_void_p, c_int32, c_int32]),
    ("zordll_sim_set_cursor_pos", R, [c_int32, c_int32]),
    ("zordll_sim_set_virtual_key", R, [c_uint8, c_uint8]),
    ("zordll_sim_set_scan_key", R, [c_uint8, c_int32]),
    ("zordll_sim_set_mouse_button", R, [c_uint32, c_int32]),
    ("zordll_sim_move_mouse", R, [c_int32, c_int32]),
    ("zordll_sim_turn_wheel", R, [c_int32]),
    ("zordll_sim_set_tick_count", R, [c_uint32]),
    ("zordll_sim_advance_ticks", R, [c_uint32]),
    ("zordll_sim_set_double_click_time", R, [c_uint32]),
    ("zordll_sim_set_window_procedure", R, [WINDOW_PROCEDURE, c_void_p]),
    ("zordll_sim_send_message", R, [c_void_p, c_uint32, c_uintptr, c_intptr, c_uint32, c_int32,
                                    c_int32]),
    ("zordll_replay_create", R, [P(H)]),
    ("zordll_replay_destroy", R, [H]),
    ("zordll_replay_open", R, [H, c_char_p, c_uint32]),
    ("zordll_replay_window", R, [H, P(c_void_p)]),
    ("zordll_replay_next", R, [H]),
    ("zordll_replay_step", R, [H, H, P(CEvent), c_uint32, c_uint32, P(c_uint32)]),
    ("zordll_replay_poll_info", R, [H, P(ReplayPoll)]),
    ("zordll_replay_problems", R, [H, P(c_uint32), P(c_uint64)]),
    ("zordll_replay_problem", R, [H, c_uint32, P(c_char_p)]),
    ("zordll_replay_key_name", R, [c_uint32, P(c_char_p)]),
]


def library_path():
    """The library to load: ZORDLL_LIBRARY when set, else the archive's beside this package, else
    the system's search by name."""
    if os.environ.get("ZORDLL_LIBRARY"):
        return os.environ["ZORDLL_LIBRARY"]
    beside = os.path.normpath(os.path.join(ARCHIVE_FOLDER, NAME))
    return beside if os.path.exists(beside) else NAME


def load(path=None):
    """Loads the library and declares its functions; the simulation's only where it has them."""
    path = path or library_path()
    if WINDOWS and os.path.isabs(path):
        os.add_dll_directory(os.path.dirname(path))  # TalUtil.dll lies beside ZORDll.dll
    library = ctypes.CDLL(path)
    for name, result, arguments in INTERFACE:
        declare(library, name, result, arguments)
    library.simulated = hasattr(library, SIMULATION[0][0])
    if library.simulated:
        for name, result, arguments in SIMULATION:
            declare(library, name, result, arguments)
    return library


def declare(library, name, result, arguments):
    function = getattr(library, name)
    function.restype = result
    function.argtypes = arguments


lib = load()
