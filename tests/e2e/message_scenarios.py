"""Scenarios of the keyboard manager's message-fed mode: the test host forwards its window's
messages to the manager (--messages 1), polls slowly, every 50 ms, and marks its polls, so that
each transition is seen to arrive at the poll after its message. Each has a twin without the
mode, polling as slowly, which keeps today's results."""

import time

from host import Event, Host
from next_poll import Click, check_at_next_poll, check_next_poll, quiet_point
from scenarios import RECORDED, host_options, replayed_events, scenario
from trial import (BUTTONS, L, LDBL, LDOWN, LUP, M, MDOWN, MUP, R, RDBL, RDOWN, RUP, SHIFT,
                   DRAGX, DRAGY, check, check_equal, packed)

POLL_MS = 50
SLOW = ("--poll-ms", POLL_MS)
FED = ("--messages", 1, "--poll-marks", 1) + SLOW

# Per button: press, release and double-click codes (None: no double clicks), modifier bit.
CODES = {"left": (LDOWN, LUP, LDBL, L), "right": (RDOWN, RUP, RDBL, R),
         "middle": (MDOWN, MUP, None, M)}

# xdotool clicks: press and release some 12 ms apart, the clicks 40 or 100 ms apart.
CLICKS = [((), 1), (("--repeat", 2, "--delay", 40), 2), (("--repeat", 3), 3)]

BUTTON_CODES = {LDOWN, LUP, LDBL, RDOWN, RUP, RDBL, MDOWN, MUP}

OTHER_AREA = (600, 100, 300, 300)  # the other program's client area: x, y, width, height
OUTSIDE = (950, 700)  # a place outside both windows


def expected_clicks(button, count, at, modifiers=0):
    """The events of `count` quick clicks, each release after the first a double click."""
    down, up, double, bit = CODES[button]
    events = []
    for i in range(count):
        if button == "middle":
            events += [Event(DRAGX, 0, M | modifiers), Event(DRAGY, 0, M | modifiers)]
        events += [Event(down, at, bit | modifiers), Event(up, at, modifiers)]
        if double and i:
            events.append(Event(double, at, modifiers))
    return events


def without_held_drags(events):
    """Drops the drag pairs of polls that saw the middle button still held after its press:
    how many there are depends on when the polls fall."""
    kept, held = [], False
    for event in events:
        held = (held or event.code == MDOWN) and event.code != MUP
        if not (held and event.code in (DRAGX, DRAGY) and event.value == 0):
            kept.append(event)
    return kept


def settle_polls(t, start):
    """The events since `start`, once a few more polls have run."""
    time.sleep(4 * POLL_MS / 1000)
    t.host.sync()
    return t.host.events[start:]


def wait_released(t, names, start, count):
    """Waits for the window to have received `count` releases since message `start`."""
    t.host.wait_messages(lambda got: sum(name in names for name in got) >= count,
                         f"{count} releases reaching the window", start)


def quick_clicks(t, fed):
    """Every xdotool click of each button, and a shift-click, all quicker than a poll."""
    at = packed(*t.center)
    cases = [(button, args, count, (), 0) for button in CODES for args, count in CLICKS]
    cases.append(("left", (), 1, ("keydown", "shift"), SHIFT))
    for button, args, count, before, modifiers in cases:
        name = f"{' '.join(map(str, before))} click {' '.join(map(str, args))} {button}"
        t.wait_past_double_click(button)
        polls = quiet_point(t.host) if fed else None
        start, messages = t.mark(), len(t.host.messages)
        if not fed:
            check_equal(t.host.request("pause"), [], "pause")
        command = [*before, "click", *args, BUTTONS[button][0]]
        t.desktop.xdotool(*command, *(("keyup", "shift") if before else ()))
        wait_released(t, {f"{button[0]}buttonup"}, messages, count)
        if fed:
            expected = expected_clicks(button, count, at, modifiers)
            t.host.wait_events(lambda events: len(without_held_drags(events)) >= len(expected),
                               name, start)
            check_equal(without_held_drags(settle_polls(t, start)), expected, name)
            keys = ("shift",) if before else ()
            check_next_poll(t, [Click(button, keys, 0, 0)] * count, polls, t.center)
        else:
            check_equal(t.host.request("resume"), [], "resume")
            check_equal(settle_polls(t, start), [], f"{name} between two polls")
        t.released[button] = time.monotonic()  # the module's last release is before this


@host_options(*FED)
@scenario
def fed_quick_clicks(t):
    """With the window's messages fed to the keyboard manager, every quick click reaches the
    host, two or three in a row as double clicks, a shift-click with its shift, each press and
    release at the poll after its message."""
    quick_clicks(t, fed=True)


@host_options(*SLOW)
@scenario
def polled_quick_clicks(t):
    """Without the messages, clicks that begin and end between two polls are not seen:
    polling is paused until the window has received the releases."""
    quick_clicks(t, fed=False)


@host_options("--messages", 1, "--poll-marks", 1, "--poll-ms", 1000)
@scenario
def fed_chord_then_click(t):
    """A chord let go and then a click, all between two polls of a slow host: both presses and
    both releases arrive, the release after the chord at the message that let it go, as a host
    polling after every message gets them (no right-button bit on that release, and the click's
    release a double click of it)."""
    t.move(*t.center)
    at = packed(*t.center)
    chord = [Event(LDOWN, at, L), Event(LUP, at, 0)]
    cases = {1: chord + [Event(LDOWN, at, L), Event(LUP, at, 0), Event(LDBL, at, 0)],
             3: chord + [Event(RDOWN, at, R), Event(RUP, at, 0)]}
    for button, expected in cases.items():
        t.wait_past_double_click("left")
        t.wait_past_double_click("right")
        start, messages = t.mark(), len(t.host.messages)
        check_equal(t.host.request("pause"), [], "pause")
        # The click 50 ms after the chord: a double click of its release, never in the same
        # millisecond.
        t.desktop.xdotool("mousedown", 1, "mousedown", 3, "mouseup", 3, "mouseup", 1,
                          "sleep", 0.05, "click", button)
        wait_released(t, {"lbuttonup", "rbuttonup"}, messages, 3)
        check_equal(t.host.request("resume"), [], "resume")
        t.host.wait_events(lambda events: len(button_events(events)) >= len(expected),
                           f"the chord and the click of button {button}", start)
        check_equal(button_events(settle_polls(t, start)), expected,
                    f"the chord and the click of button {button}")
        t.released["left"] = t.released["right"] = time.monotonic()


def start_other_program(t):
    """A second program with a window of its own, beside the host's; the host's window in
    the foreground again afterwards."""
    x, y, width, height = OTHER_AREA
    other = Host(t.desktop, t.exe, t.bits, ["--title", t.title + "-other", "--x", x, "--y", y,
                                            "--width", width, "--height", height,
                                            "--timeout", 120], f"{t.log_dir}/other-stderr.log")
    try:
        lifecycle, _ = other.start(timeout=60)
        check_equal(lifecycle, ["lifecycle", "ok"], "the other program's start")
        check_equal(t.host.request("back"), ["1"], "the host's window in front again")
        t.focus()
    except BaseException:
        other.stop()
        raise
    return other


def button_events(events):
    return [event for event in events if event.code in BUTTON_CODES]


def release_in_other_program(t, fed):
    other = start_other_program(t)
    try:
        start, messages = t.mark(), len(t.host.messages)
        t.press("left")
        # Without a window manager, X focus alone does not make Wine activate a window: the
        # other program takes the foreground itself, as clicking it does on Windows.
        check_equal(other.request("back"), ["1"], "the other program in the foreground")
        window = t.desktop.xdotool("search", "--name", f"^{t.title}-other$").split()[0]
        t.desktop.xdotool("windowfocus", "--sync", window)
        t.host.wait_messages(lambda names: "killfocus" in names, "the host losing the focus",
                             messages)
        if fed:
            t.host.wait_sync(lambda x, y, held, full: not held & L, "left up at the focus loss")
        else:
            check(t.host.sync()[2] & L, "left still down after the focus went")
        x, y, width, height = OTHER_AREA
        over = (x + width // 2, y + height // 2)
        t.move(*over)
        t.lift_button("left")
        t.host.wait_sync(lambda x, y, held, full: not held & L, "left up")
        events = button_events(settle_polls(t, start))
        released_at = t.center if fed else over
        check_equal(events, [Event(LDOWN, packed(*t.center), L),
                             Event(LUP, packed(*released_at), 0)],
                    "a press, the focus going to another program, the release there")
        if fed:
            check_messages_at_next_poll(t, start, messages, ["lbuttondown", "killfocus"])
    finally:
        other.stop()


@host_options(*FED)
@scenario
def fed_release_in_other_program(t):
    """A button held while another program takes the foreground is reported up at the poll
    after the window lost the focus, and neither its release there nor the return of the
    pointer gives a second event."""
    release_in_other_program(t, fed=True)


@host_options(*SLOW)
@scenario
def polled_release_in_other_program(t):
    """Without the messages, the button stays down after the focus went; under Wine the
    thread's key state sees the release in the other program's window, so it is reported
    then, once."""
    release_in_other_program(t, fed=False)


def check_messages_at_next_poll(t, start, messages, names):
    """The button events since event `start` came each at the poll after the message of the
    same place in `names`, the first such message since message `messages`."""
    sent = [i for i in range(start, len(t.host.events)) if t.host.events[i].code in BUTTON_CODES]
    due = [next(i for i in range(messages, len(t.host.messages))
                if t.host.messages[i].name == name) for name in names]
    check_equal(len(sent), len(due), "button events, one for each message")
    for message, event, name in zip(due, sent, names):
        check_at_next_poll(t.host, message, event, f"the event of {name}")


def drag_outside(t, fed):
    start, messages = t.mark(), len(t.host.messages)
    t.press("left")
    t.move(*OUTSIDE)
    t.release("left")
    check_equal(button_events(settle_polls(t, start)),
                [Event(LDOWN, packed(*t.center), L), Event(LUP, packed(*OUTSIDE), 0)],
                "a drag released outside the window")
    if fed:
        check_messages_at_next_poll(t, start, messages, ["lbuttondown", "lbuttonup"])


@host_options(*FED)
@scenario
def fed_drag_outside(t):
    """A drag released outside the window ends with one release: the manager holds the mouse
    capture while a button is down; the press and the release each at the poll after its
    message."""
    drag_outside(t, fed=True)


@host_options(*SLOW)
@scenario
def polled_drag_outside(t):
    drag_outside(t, fed=False)


RECORDED.add("fed_record_replay")


@host_options(*FED)
@scenario
def fed_record_replay(t):
    """A session recorded in the message-fed mode, quick clicks and a shift-click between two
    polls included, replays on the simulation into the same events the live module sent."""
    t.move(200, 180)
    for command in (["click", 1], ["click", "--repeat", 2, "--delay", 40, 1], ["click", 3],
                    ["click", 2], ["keydown", "shift", "click", 1, "keyup", "shift"]):
        start = t.mark()
        t.desktop.xdotool(*command)
        t.host.wait_events(lambda events: any(e.code in (LUP, RUP, MUP) for e in events),
                           f"the events of xdotool {' '.join(map(str, command))}", start)
    t.press("left")
    t.move(260, 230)
    t.release("left")
    settle_polls(t, 0)
    t.host.stop()
    live = list(t.host.events)
    downs = [event for event in live if event.code in (LDOWN, RDOWN, MDOWN)]
    check_equal(len(downs), 7, f"every press recorded: {live}")
    check(Event(LDOWN, packed(200, 180), L | SHIFT) in live, f"the shift-click: {live}")
    check_equal(replayed_events(t), live, "replayed events against the live ones")
