"""The simulated platform and the replay of session files (ZORDll/sim/zordll_sim.h), for tests
of a host's input code on Linux: the Linux archive's library only.

    from zordll import Input, sim
    sim.reset()
    window = sim.create_window()
    with Input(window, sim.instance()) as keys_and_mouse:
        sim.set_cursor_pos(300, 200)
        sim.set_virtual_key(sim.VK_LBUTTON, 0x80)
        print(keys_and_mouse.poll())               # [Event(code=<EventCode.LBUTTONDOWN...)]

    with sim.Replay("tour.session") as replay:
        with Input(replay.window, sim.instance()) as keys_and_mouse:
            sim.forward_messages(keys_and_mouse)
            for events in replay.steps(keys_and_mouse):
                print(replay.poll.tick, events)"""

import ctypes
from ctypes import byref, c_char_p, c_uint32, c_uint64, c_void_p
from dataclasses import dataclass

from . import Result, ZORDllError, call, check, take
from ._library import WINDOW_PROCEDURE, CEvent, ReplayPoll, lib

# Virtual-key codes of the buttons and modifier keys, which the keyboard manager reads.
VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2 = 0x01, 0x02, 0x04, 0x05, 0x06
VK_SHIFT, VK_CONTROL, VK_MENU = 0x10, 0x11, 0x12
# The window messages the keyboard manager takes, and WM_CAPTURECHANGED.
WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP = 0x0201, 0x0202, 0x0204, 0x0205
WM_MBUTTONDOWN, WM_MBUTTONUP, WM_XBUTTONDOWN, WM_XBUTTONUP = 0x0207, 0x0208, 0x020B, 0x020C
WM_MOUSEHWHEEL, WM_CAPTURECHANGED = 0x020E, 0x0215
WM_KEYDOWN, WM_KEYUP, WM_CHAR = 0x0100, 0x0101, 0x0102
WM_MOUSEMOVE, WM_MOUSEWHEEL = 0x0200, 0x020A


def key_lparam(scan_code, down, extended=False):
    """A key message's lParam: one press, the scan code, the extended bit, and for a release
    the previous-state and transition bits."""
    value = 1 | (scan_code & 0xFF) << 16 | (1 << 24 if extended else 0)
    return value if down else value | 0x3 << 30


def available():
    """Whether the library loaded has the simulation: the Linux archive's has, a DLL not."""
    return lib.simulated


def _call(name, *arguments):
    if not lib.simulated:
        raise ZORDllError(Result.ERROR_ARGUMENT, f"{name} (the library has no simulation)")
    return call(name, *arguments)


def _pointer(name):
    value = c_void_p()
    _call(name, byref(value))
    return value.value


def reset():
    """A fresh desktop and the module's release clocks; raises while a handle holds devices."""
    _call("zordll_sim_reset")


def instance():
    return _pointer("zordll_sim_instance")


def create_window():
    """A new window, in the foreground."""
    return _pointer("zordll_sim_create_window")


def set_foreground(window):
    _call("zordll_sim_set_foreground", window)


def set_client_origin(window, x, y):
    _call("zordll_sim_set_client_origin", window, x, y)


def set_cursor_pos(x, y):
    _call("zordll_sim_set_cursor_pos", x, y)


def set_virtual_key(vk, value):
    """One byte of the virtual-key state: 0x80 down, 0 up (the buttons are VK_LBUTTON...)."""
    _call("zordll_sim_set_virtual_key", vk, value)


def set_scan_key(code, down):
    _call("zordll_sim_set_scan_key", code, int(down))


def set_mouse_button(button, down):
    _call("zordll_sim_set_mouse_button", button, int(down))


def move_mouse(dx, dy):
    _call("zordll_sim_move_mouse", dx, dy)


def turn_wheel(dz):
    _call("zordll_sim_turn_wheel", dz)


def set_tick_count(ticks):
    _call("zordll_sim_set_tick_count", ticks)


def advance_ticks(ticks):
    _call("zordll_sim_advance_ticks", ticks)


def set_double_click_time(milliseconds):
    _call("zordll_sim_set_double_click_time", milliseconds)


_procedure = None  # the procedure given to the library, kept alive while it is set


def set_window_procedure(procedure):
    """Has the simulation's window messages go to procedure(window, message, wparam, lparam);
    None for none."""
    global _procedure
    if procedure is None:
        _call("zordll_sim_set_window_procedure", WINDOW_PROCEDURE(), None)
        _procedure = None
        return
    wrapped = WINDOW_PROCEDURE(lambda context, window, message, wparam, lparam:
                               procedure(window, message, wparam, lparam))
    _call("zordll_sim_set_window_procedure", wrapped, None)
    _procedure = wrapped


def forward_messages(keys_and_mouse):
    """Has the simulation's window messages go to an Input, as a host's window procedure does."""
    set_window_procedure(keys_and_mouse.window_message)


def send_message(window, message, wparam, lparam, time, x, y):
    """Delivers a message to the window procedure with its time and screen position."""
    _call("zordll_sim_send_message", window, message, wparam, lparam, time, x, y)


def key_name(code):
    """The session format's name of a scan code, such as "space"; None for one without."""
    name = c_char_p()
    _call("zordll_replay_key_name", code, byref(name))
    return name.value.decode() if name.value else None


@dataclass(frozen=True)
class Poll:
    """The poll a replay made last: its number, the file's line and the tick count."""
    poll: int
    line: int
    tick: int
    elapsed: int


class SessionError(ZORDllError):
    """A session file that cannot be read or is not well formed: its problems, as text."""

    def __init__(self, result, function, problems):
        super().__init__(result, function)
        self.problems = problems
        self.args = (f"{self.args[0]}: " + "; ".join(problems),)


class Replay:
    """A session file replayed on the simulated desktop (zordll_replay_open): make the Input
    after it, for its window, and set the window procedure after it too."""

    def __init__(self, path, double_click_time=500):
        handle = c_void_p()
        _call("zordll_replay_create", byref(handle))
        self._handle = handle
        result = lib.zordll_replay_open(handle, str(path).encode("utf-8"), double_click_time)
        if result == Result.ERROR_SESSION:
            problems = self.problems()
            self.close()
            raise SessionError(result, "zordll_replay_open", problems)
        if result < 0:
            self.close()
            check(result, "zordll_replay_open")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self._handle is not None:
            handle, self._handle = self._handle, None
            lib.zordll_replay_destroy(handle)

    def problems(self):
        listed, unlisted = c_uint32(), c_uint64()
        call("zordll_replay_problems", self._handle, byref(listed), byref(unlisted))
        texts = []
        for index in range(listed.value):
            text = c_char_p()
            call("zordll_replay_problem", self._handle, index, byref(text))
            texts.append(text.value.decode())
        return texts + ([f"and {unlisted.value} more"] if unlisted.value else [])

    @property
    def window(self):
        return _pointer_of(self._handle)

    def next(self):
        """Moves to the next poll and sets the desktop for it; False at the end."""
        return self._ended(lib.zordll_replay_next(self._handle), "zordll_replay_next")

    def step(self, keys_and_mouse):
        """The next poll into an Input: its events, or None at the end of the session."""
        ended = []

        def first(events, written):
            result = lib.zordll_replay_step(self._handle, keys_and_mouse.handle, events,
                                            ctypes.sizeof(CEvent), len(events), written)
            if self._ended(result, "zordll_replay_step") is False:
                ended.append(True)
                return Result.OK
            return result

        events = take(first, keys_and_mouse.handle)
        return None if ended else events

    def steps(self, keys_and_mouse):
        """The events of every poll, one list a poll, to the end of the session."""
        while (events := self.step(keys_and_mouse)) is not None:
            yield events

    def _ended(self, result, function):
        if result == Result.ERROR_SESSION:
            raise SessionError(result, function, self.problems())
        return check(result, function) != Result.END_OF_SESSION

    @property
    def poll(self):
        info = ReplayPoll()
        info.size = ctypes.sizeof(ReplayPoll)
        call("zordll_replay_poll_info", self._handle, byref(info))
        return Poll(info.poll, info.line, info.tick, info.elapsed)


def _pointer_of(replay):
    window = c_void_p()
    call("zordll_replay_window", replay, byref(window))
    return window.value
