"""ZORDll for Python: the module's C interface (ZORDll/zordll.h) through ctypes, with no compiled
part. It loads libZORDll.so of the Linux archive or ZORDll.dll of a Windows archive (see
zordll._library.library_path), and on Linux also gives the simulation and the replay of session
files (zordll.sim).

    import zordll
    with zordll.Input(window, instance, precision=2) as keys_and_mouse:
        for event in keys_and_mouse.poll():          # once a frame
            if event.code == zordll.EventCode.LBUTTONDOWN:
                print(event.x, event.y, zordll.Modifier.SHIFT in event.modifiers)

Every failure of a C function raises ZORDllError, whose message is zordll_result_message's."""

import ctypes
import enum
from ctypes import byref, c_int32, c_uint8, c_uint32, c_uint64, c_void_p
from dataclasses import dataclass

from ._library import CEvent, CTransition, InputInfo, MouseState, lib

__all__ = ["Button", "Device", "Event", "EventCode", "Input", "Key", "Modifier", "MouseReading",
           "Result", "Transition", "ZORDllError", "check", "version"]


class Result(enum.IntEnum):
    """The results of the functions (ZORDllResultCode): 0 or more for success."""
    OK = 0
    MORE_EVENTS = 1
    NONE_WAITING = 2
    END_OF_SESSION = 3
    ERROR_ARGUMENT = -1
    ERROR_STRUCT_SIZE = -2
    ERROR_NO_MEMORY = -3
    ERROR_INIT = -4
    ERROR_NO_DEVICE = -5
    ERROR_NOT_ACQUIRED = -6
    ERROR_REFUSED = -7
    ERROR_EVENTS_WAITING = -8
    ERROR_NO_PLACE = -9
    ERROR_NOT_RECORDING = -10
    ERROR_FILE = -11
    ERROR_DIRECTINPUT = -12
    ERROR_SESSION = -13
    ERROR_DEVICES_OPEN = -14


class EventCode(enum.IntEnum):
    """The codes of the events (ZORDllEventCode, the module's IM_ values)."""
    MOUSEMOVE = 1125
    LBUTTONDOWN = 1126
    LBUTTONUP = 1127
    LBUTTONDBLCLK = 1128
    RBUTTONDOWN = 1130
    RBUTTONDBLCLK = 1131
    RBUTTONUP = 1132
    MBUTTONDOWN = 1133
    MBUTTONUP = 1134
    DRAGX = 1139
    DRAGY = 1140
    WHEEL = 1141
    XBUTTON1DOWN = 1142
    XBUTTON1UP = 1143
    XBUTTON2DOWN = 1144
    XBUTTON2UP = 1145
    HWHEEL = 1146
    KEYDOWN = 1147
    KEYUP = 1148
    KEYREPEAT = 1149
    CHAR = 1150


class Modifier(enum.IntFlag):
    """The bits of an event's modifiers (ZORDllModifier), not Windows' MK_ values."""
    LBUTTON = 0x01
    RBUTTON = 0x02
    MBUTTON = 0x04
    CONTROL = 0x08
    SHIFT = 0x10
    ALT = 0x20


class Button(enum.IntFlag):
    """The buttons of a transition (ZORDllButton)."""
    LEFT = 0x01
    RIGHT = 0x02
    MIDDLE = 0x04
    X1 = 0x08
    X2 = 0x10


class Key(enum.IntFlag):
    """The modifier keys of a transition (ZORDllKey)."""
    SHIFT = 0x01
    CONTROL = 0x02
    ALT = 0x04


class Device(enum.IntFlag):
    """The devices of acquire, unacquire and set_cooperative_level (ZORDllDevice)."""
    KEYBOARD = 0x01
    MOUSE = 0x02


# ZORDllInputFlag
INPUT_EXTRA_BUTTONS = 0x01
INPUT_KEY_EVENTS = 0x02
INPUT_STICKY_KEYS = 0x04
INPUT_TEXT_INPUT = 0x08
INPUT_FRAME_FROM_MESSAGES = 0x10

TRANSITION_CAPACITY = 2048  # transitions kept between two polls
KEY_EVENT_CAPACITY = 2048  # key events and characters kept between two polls


class ZORDllError(Exception):
    """A function's failure: its result and zordll_result_message's text for it."""

    def __init__(self, result, function):
        self.result = result
        self.function = function
        self.text = message(result)
        super().__init__(f"{function}: {self.text} ({result})")


def message(result):
    """What a result means, as zordll_result_message says it."""
    return lib.zordll_result_message(result).decode()


def check(result, function):
    """The result, when it is a success; raises ZORDllError for a failure."""
    if result < 0:
        raise ZORDllError(result, function)
    return result


def call(name, *arguments):
    """Calls a C function; raises ZORDllError when it fails."""
    return check(getattr(lib, name)(*arguments), name)


def version():
    """The DLL's version, "MAJOR.MINOR.PATCH"."""
    number = c_uint32()
    call("zordll_get_version", byref(number))
    return f"{number.value // 10000}.{number.value // 100 % 100}.{number.value % 100}"


def known(kind, value):
    """The value as a member of the enumeration, or the plain number for one it does not know."""
    try:
        return kind(value)
    except ValueError:
        return value


@dataclass(frozen=True)
class Event:
    """One event of a poll: its code, its value (a packed position, a drag delta or a wheel
    turn), its modifiers, and for the codes whose value is a position its screen x and y."""
    code: EventCode
    value: int
    modifiers: Modifier
    x: int
    y: int

    @classmethod
    def of(cls, event):
        return cls(known(EventCode, event.code), event.value, Modifier(event.modifiers), event.x,
                   event.y)


@dataclass(frozen=True)
class Transition:
    """A press or release, or a horizontal wheel turn, as the window's message brought it."""
    x: int
    y: int
    time: int
    hwheel: int
    buttons: Button
    pressed: Button
    released: Button
    modifiers: Key

    @classmethod
    def of(cls, t):
        return cls(t.x, t.y, t.time, t.hwheel, Button(t.buttons), Button(t.pressed),
                   Button(t.released), Key(t.modifiers))


@dataclass(frozen=True)
class MouseReading:
    """The mouse's raw axes and buttons (bit i for button i)."""
    x: int
    y: int
    z: int
    buttons: int


def sized(structure):
    """A structure of this version with its size set."""
    value = structure()
    value.size = ctypes.sizeof(structure)
    return value


def out(kind, function, *arguments):
    """Calls a function whose last argument receives a value of the kind; returns the value."""
    value = kind()
    call(function, *arguments, byref(value))
    return value.value


EVENT_CHUNK = 64


class Input:
    """An input handle: a device with its keyboard manager, its event queue and its recorder
    (zordll_input_create). Close it (or leave its with block) before its window goes."""

    def __init__(self, window, instance, keyboard=True, mouse=True, precision=0,
                 extra_buttons=False):
        self._handle = None
        handle = c_void_p()
        call("zordll_input_create", byref(self._info(window, instance, keyboard, mouse, precision,
                                                     extra_buttons)), byref(handle))
        self._handle = handle

    @staticmethod
    def _info(window, instance, keyboard, mouse, precision, extra_buttons):
        info = sized(InputInfo)
        info.flags = INPUT_EXTRA_BUTTONS if extra_buttons else 0
        info.window = window
        info.instance = instance
        info.keyboard = int(keyboard)
        info.mouse = int(mouse)
        info.mousePrecision = precision
        return info

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        """Closes the recording, releases the devices and frees the handle."""
        if self._handle is not None:
            handle, self._handle = self._handle, None
            call("zordll_input_destroy", handle)

    @property
    def handle(self):
        """The C handle, for the functions of the C interface themselves."""
        if self._handle is None:
            raise ZORDllError(Result.ERROR_ARGUMENT, "Input (closed)")
        return self._handle

    def _call(self, function, *arguments):
        return call(function, self.handle, *arguments)

    def _out(self, kind, function, *arguments):
        return out(kind, function, self.handle, *arguments)

    # Set-up and devices.
    def init(self, window, instance, keyboard=True, mouse=True, precision=0, extra_buttons=False):
        """Sets the handle up again (zordll_input_init)."""
        info = self._info(window, instance, keyboard, mouse, precision, extra_buttons)
        self._call("zordll_input_init", byref(info))

    def release(self):
        self._call("zordll_input_release")

    def acquire(self, devices):
        self._call("zordll_input_acquire", int(devices))

    def unacquire(self, devices):
        self._call("zordll_input_unacquire", int(devices))

    def set_cooperative_level(self, device, flags):
        self._call("zordll_input_set_cooperative_level", int(device), flags)

    def keep_mouse_acquired(self, keep):
        self._call("zordll_input_keep_mouse_acquired", int(keep))

    # The keyboard.
    def read_keyboard(self):
        """Reads the keyboard's scan codes; raises for a window in the background."""
        self._call("zordll_input_read_keyboard")

    def key_down(self, code):
        return bool(self._out(c_int32, "zordll_input_key_down", code))

    def keys_down(self, codes):
        keys = (c_uint8 * len(codes))(*codes)
        return bool(self._out(c_int32, "zordll_input_keys_down", keys, len(codes)))

    def key_states(self):
        """The 256 bytes of the last read, one a scan code (bit 0x80: down)."""
        states = ctypes.POINTER(c_uint8)()
        self._call("zordll_input_key_states", byref(states))
        return bytes(states[:256])

    def clear_keys(self):
        self._call("zordll_input_clear_keys")

    # The mouse.
    def read_mouse(self):
        return self._mouse("zordll_input_read_mouse")

    def mouse_state(self):
        return self._mouse("zordll_input_mouse_state")

    def _mouse(self, function):
        state = sized(MouseState)
        self._call(function, byref(state))
        return MouseReading(state.x, state.y, state.z, state.buttons)

    def set_mouse_mode(self, absolute):
        self._call("zordll_input_set_mouse_mode", int(absolute))

    @property
    def mouse_absolute(self):
        return bool(self._out(c_int32, "zordll_input_mouse_mode"))

    @property
    def cursor(self):
        x, y = c_int32(), c_int32()
        self._call("zordll_input_cursor", byref(x), byref(y))
        return x.value, y.value

    @property
    def precision(self):
        return self._out(c_int32, "zordll_input_mouse_precision")

    @precision.setter
    def precision(self, pixels):
        self._call("zordll_input_set_mouse_precision", pixels)

    @property
    def double_click_time(self):
        return self._out(c_uint32, "zordll_input_double_click_time")

    @property
    def chord_ended(self):
        return bool(self._out(c_int32, "zordll_input_chord_ended"))

    # Polls and events.
    def poll(self):
        """One poll (DealMouse): every event it sent, in order."""
        return self._take("zordll_input_poll")

    def events(self):
        """The events of the last poll still waiting, taken."""
        return self._take("zordll_input_events")

    @property
    def waiting_events(self):
        return self._out(c_uint32, "zordll_input_waiting_events")

    def _take(self, function):
        return take(lambda events, written: call(function, self.handle, events,
                                                 ctypes.sizeof(CEvent), EVENT_CHUNK, written),
                    self.handle)

    # The keyboard manager and its message-fed mode.
    def virtual_keys(self):
        """The keyboard manager's 256 bytes, as the last poll left them."""
        keys = ctypes.POINTER(c_uint8)()
        self._call("zordll_input_virtual_keys", byref(keys))
        return bytes(keys[:256])

    def virtual_key_down(self, vk):
        return bool(self._out(c_int32, "zordll_input_virtual_key_down", vk))

    def refresh_virtual_keys(self):
        self._call("zordll_input_refresh_virtual_keys")

    def window_message(self, window, message, wparam, lparam):
        """Feeds one window message to the keyboard manager: the window procedure's one line."""
        self._call("zordll_input_window_message", window, message, wparam, lparam)

    @property
    def message_mode(self):
        return bool(self._out(c_int32, "zordll_input_message_mode"))

    def end_message_mode(self):
        self._call("zordll_input_end_message_mode")

    @property
    def extra_buttons(self):
        return bool(self._out(c_int32, "zordll_input_extra_buttons"))

    @extra_buttons.setter
    def extra_buttons(self, report):
        self._call("zordll_input_set_extra_buttons", int(report))

    @property
    def key_events(self):
        return bool(self._out(c_int32, "zordll_input_key_events"))

    @key_events.setter
    def key_events(self, report):
        self._call("zordll_input_set_key_events", int(report))

    @property
    def sticky_keys(self):
        return bool(self._out(c_int32, "zordll_input_sticky_keys"))

    @sticky_keys.setter
    def sticky_keys(self, sticky):
        self._call("zordll_input_set_sticky_keys", int(sticky))

    @property
    def text_input(self):
        return bool(self._out(c_int32, "zordll_input_text_input"))

    @text_input.setter
    def text_input(self, text):
        self._call("zordll_input_set_text_input", int(text))

    @property
    def frame_from_messages(self):
        return bool(self._out(c_int32, "zordll_input_frame_from_messages"))

    @frame_from_messages.setter
    def frame_from_messages(self, on):
        self._call("zordll_input_set_frame_from_messages", int(on))

    @property
    def dropped_key_events(self):
        return self._out(c_uint64, "zordll_input_dropped_key_events")

    @property
    def waiting_transitions(self):
        return self._out(c_uint32, "zordll_input_waiting_transitions")

    @property
    def dropped_transitions(self):
        return self._out(c_uint64, "zordll_input_dropped_transitions")

    def peek_transition(self):
        """The oldest waiting transition, left waiting; None when none waits."""
        return self._transition("zordll_input_peek_transition")

    def next_transition(self):
        """Takes the oldest waiting transition; None when none waits."""
        return self._transition("zordll_input_next_transition")

    def _transition(self, function):
        transition = sized(CTransition)
        result = self._call(function, byref(transition))
        return None if result == Result.NONE_WAITING else Transition.of(transition)

    # Recording.
    def record_open(self, path):
        """Starts recording into a session file; the path is given to the module as UTF-8."""
        self._call("zordll_record_open", str(path).encode("utf-8"))

    def record_poll(self):
        self._call("zordll_record_poll")

    def record_close(self):
        self._call("zordll_record_close")

    @property
    def recording(self):
        return bool(self._out(c_int32, "zordll_record_is_open"))

    def record_counts(self):
        """The polls written and the events delivered since the recording was opened."""
        polls, events = c_uint64(), c_uint64()
        self._call("zordll_record_counts", byref(polls), byref(events))
        return polls.value, events.value

    @property
    def record_error(self):
        return self._out(c_int32, "zordll_record_error")


def take(first, handle):
    """Every event a call writes, and those zordll_input_events then takes after it."""
    events = (CEvent * EVENT_CHUNK)()
    written = c_uint32()
    result = first(events, byref(written))
    taken = [Event.of(events[i]) for i in range(written.value)]
    while result == Result.MORE_EVENTS:
        result = call("zordll_input_events", handle, events, ctypes.sizeof(CEvent), EVENT_CHUNK,
                      byref(written))
        taken += [Event.of(events[i]) for i in range(written.value)]
    return taken
