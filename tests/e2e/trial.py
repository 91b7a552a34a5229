"""One scenario's run: a fresh host on the desktop, and the steps scenarios are written in."""

import os
import time

from desktop import SetupError
from host import Host, WindowError

# Event codes and modifier bits, as in ZORInput.h.
MOUSEMOVE, LDOWN, LUP, LDBL = 1125, 1126, 1127, 1128
RDOWN, RDBL, RUP, MDOWN, MUP = 1130, 1131, 1132, 1133, 1134
DRAGX, DRAGY, WHEEL = 1139, 1140, 1141
X1DOWN, X1UP, X2DOWN, X2UP, HWHEEL = 1142, 1143, 1144, 1145, 1146
L, R, M, CTRL, SHIFT, ALT = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20

# xdotool's button numbers and the modifier bit each one sets while held.
BUTTONS = {"left": (1, L), "middle": (2, M), "right": (3, R)}

PRECISION = 10  # the hosts' movement threshold, in pixels


class Failure(Exception):
    """A scenario's expectation that did not hold."""


def packed(x, y):
    """An event's cursor value: x in the low 16 bits, y in the high 16 bits, signed."""
    bits = ((y & 0xFFFF) << 16) | (x & 0xFFFF)
    return bits - (1 << 32) if bits & 0x80000000 else bits


def check(condition, message):
    if not condition:
        raise Failure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise Failure(f"{what}:\n  expected {expected}\n  actual   {actual}")


class Trial:
    """A host started for one scenario, its window's client area and the pointer's place."""

    def __init__(self, desktop, exe, bits, name, log_dir, record=None, replay_tool=None,
                 host_options=()):
        self.desktop = desktop
        self.exe = exe
        self.bits = bits
        self.log_dir = log_dir
        self.record = record  # session file the host records into, a Linux path
        self.replay_tool = replay_tool  # zorreplay, for scenarios that replay the recording
        self.recorder_tool = None  # zorrecord.exe, for the scenario of the recording tool
        self.title = f"zor-e2e-{bits}-{name}"
        self.host_options = list(host_options)  # further options of the scenario's host
        self.origin = (100, 100)  # the client area's top left corner, on the screen
        self.host = self._new_host("host-stderr.log")
        self.center = (300, 250)
        self.released = {}  # button -> monotonic time of the driver's last release
        self.held = set()  # (xdotool release command, button or key) still to run, for stop()
        self.double_click_ms = 500

    def start(self):
        """Starts the host with the pointer on its window and keyboard focus on it."""
        self.desktop.xdotool("mousemove", 1, 1, "mousemove", *self.center)
        try:
            lifecycle, ready = self.host.start(timeout=60)
        except WindowError as problem:
            # Once in some hundreds of start-ups under load, Wine gave the first program on
            # a new wineserver no window. That is Wine's desktop, not the module: one retry.
            print(f"  host start-up: {problem}; starting it again", flush=True)
            self.host.stop()
            transcript = self.host.transcript + ["(host started again)"]
            self.host = self._new_host("host-stderr-2.log")
            self.host.transcript = transcript
            lifecycle, ready = self.host.start(timeout=60)
        check_equal(lifecycle, ["lifecycle", "ok"], "lifecycle at start-up")
        check_equal(ready[2:6], [*map(str, self.origin), "400", "300"], "client area")
        check_equal(ready[6:8], [str(self.bits), "1"], "pointer size, window in the foreground")
        self.double_click_ms = int(ready[8])
        self.focus()
        self.host.wait_sync(lambda x, y, held, full: (x, y, held) == (*self.center, 0),
                            "the first poll at the window's centre")

    def _new_host(self, log_name):
        options = ["--title", self.title, "--x", self.origin[0], "--y", self.origin[1],
                   "--width", 400, "--height", 300, "--precision", PRECISION, "--timeout", 120]
        if self.record:
            options += ["--record", "Z:" + os.path.abspath(self.record)]  # Wine's drive for /
        return Host(self.desktop, self.exe, self.bits, options + self.host_options,
                    f"{self.log_dir}/{log_name}")

    def stop(self):
        """Releases what the scenario left held, on this desktop's X server, and ends the host."""
        try:
            for command, what in self.held:
                self.desktop.xdotool(command, what)
        except SetupError:
            pass  # the X server is gone, and whatever was held with it
        finally:
            self.held.clear()
            self.host.stop()

    def focus(self):
        """X keyboard focus on the host's window; Wine needs it for the keys to reach it."""
        window = self.host.wait_until(lambda: self.desktop.xdotool(
            "search", "--name", f"^{self.title}$").split(), "the host's X window")
        self.desktop.xdotool("windowfocus", "--sync", window[0])

    def mark(self):
        """The place in the event list from which a step's events are counted."""
        return len(self.host.events)

    def settle(self, start):
        """The events since `start`, up to a sync some ten polls later, so that an event
        that comes late is counted too."""
        time.sleep(0.05)
        self.host.sync()
        return self.host.events[start:]

    def move(self, x, y):
        self.desktop.xdotool("mousemove", x, y)
        self.host.wait_sync(lambda cx, cy, held, full: (cx, cy) == (x, y), f"cursor at {x},{y}")

    def hold_button(self, button):
        number = BUTTONS[button][0]
        self.held.add(("mouseup", number))
        self.desktop.xdotool("mousedown", number)

    def lift_button(self, button):
        number = BUTTONS[button][0]
        self.desktop.xdotool("mouseup", number)
        self.held.discard(("mouseup", number))

    def press(self, button):
        """Presses the button and waits for the module to see it held."""
        bit = BUTTONS[button][1]
        self.hold_button(button)
        self.host.wait_sync(lambda x, y, held, full: held & bit, f"{button} button down")

    def release(self, button):
        bit = BUTTONS[button][1]
        self.lift_button(button)
        self.host.wait_sync(lambda x, y, held, full: not held & bit, f"{button} button up")
        self.released[button] = time.monotonic()

    def click(self, button):
        self.press(button)
        self.release(button)

    def wait_past_double_click(self, button):
        """Lets the double-click time run out since the button's last release."""
        last = self.released.get(button)
        if last is not None:
            left = last + self.double_click_ms / 1000 + 0.1 - time.monotonic()
            time.sleep(max(0.0, left))

    def check_quick(self, button, since):
        """Fails when the driver was too slow for the module to see a double click."""
        elapsed_ms = (self.released[button] - since) * 1000
        check(elapsed_ms < self.double_click_ms - 100,
              f"{button} releases {elapsed_ms:.0f} ms apart: too slow to make a double click")

    def hold_keys(self, *keys):
        """Presses keys, given as xdotool key names or X key codes. A modifier's key name
        presses the left modifier too, so right-hand modifiers are given as key codes."""
        self.held.update(("keyup", key) for key in keys)
        self.desktop.xdotool(*[word for key in keys for word in ("keydown", key)])

    def lift_keys(self, *keys):
        self.desktop.xdotool(*[word for key in keys for word in ("keyup", key)])
        for key in keys:
            self.held.discard(("keyup", key))

    def wait_held(self, bits, what):
        self.host.wait_sync(lambda x, y, held, full: held == bits, what)

    def wait_reply(self, command, expected, what):
        """Repeats the command until its reply is `expected`."""
        self.host.wait_until(lambda: self.host.request(command) == expected,
                             f"{what}: '{command}' answering {' '.join(expected)}")


def drag_totals(events, modifiers):
    """Sums the deltas of a run of DRAGX, DRAGY pairs, checking each pair's codes."""
    check(len(events) % 2 == 0 and events, f"drag events come in pairs: {events}")
    total_x = total_y = 0
    for drag_x, drag_y in zip(events[::2], events[1::2]):
        check(drag_x.code == DRAGX and drag_y.code == DRAGY, f"a DRAGX, DRAGY pair: {drag_x}, "
              f"{drag_y}")
        check(drag_x.modifiers == drag_y.modifiers == modifiers,
              f"drag modifiers {modifiers}: {drag_x}, {drag_y}")
        total_x += drag_x.value
        total_y += drag_y.value
    return total_x, total_y

