"""The end-to-end scenarios. Each gets a fresh host (Trial) with the pointer resting at the
centre of its window, and checks the exact events or replies the module gives for real input."""

import json
import os
import re
import shlex
import subprocess
import time

from desktop import WINE_LOADERS, SetupError, spawn, stop_process
from host import Event
from trial import (ALT, BUTTONS, CTRL, DRAGX, DRAGY, L, LDBL, LDOWN, LUP, M, MDOWN, MOUSEMOVE,
                   MUP, PRECISION, R, RDBL, RDOWN, RUP, SHIFT, WHEEL, check, check_equal,
                   drag_totals, packed)

SCENARIOS = {}
HOST_OPTIONS = {}  # scenario -> further options of its host
LAYOUTS = {}  # scenario -> the X keyboard layout of its desktop (setxkbmap), when not the US one

# Press and release codes of the buttons with double clicks, and their modifier bits.
CLICK_CODES = {"left": (LDOWN, LUP, L), "right": (RDOWN, RUP, R)}


def scenario(function):
    SCENARIOS[function.__name__] = function
    return function


def layout(name):
    """Runs the scenario on a desktop of its own with this X keyboard layout."""
    def register(function):
        LAYOUTS[function.__name__] = name
        return function
    return register


def host_options(*options):
    """Starts the scenario's host with these options besides the usual ones."""
    def register(function):
        HOST_OPTIONS[function.__name__] = options
        return function
    return register


@scenario
def lifecycle(t):
    """Loading and unloading the module and starting threads while it is loaded all succeed."""
    for _ in range(2):
        check_equal(t.host.request("lifecycle"), ["ok"], "lifecycle")


@scenario
def move_threshold(t):
    """A move is reported only when both axes moved more than the threshold since the last
    poll, and then with the new position."""
    x, y = t.center
    steps = [
        (PRECISION + 1, PRECISION + 1, True),
        (PRECISION, 3 * PRECISION, False),  # x moved by exactly the threshold
        (3 * PRECISION, PRECISION, False),
        (3 * PRECISION, 0, False),
        (PRECISION // 2, -PRECISION // 2, False),
        (-(PRECISION + 1), -(PRECISION + 2), True),
        (-4 * PRECISION, 5 * PRECISION, True),
    ]
    for dx, dy, moves in steps:
        x, y = x + dx, y + dy
        start = t.mark()
        t.move(x, y)
        expected = [Event(MOUSEMOVE, packed(x, y), 0)] if moves else []
        check_equal(t.settle(start), expected, f"events for a move by {dx},{dy}")


@scenario
def buttons(t):
    """Left, right and middle press and release, each at its own position."""
    for button, (x, y) in (("left", (150, 320)), ("right", (420, 130))):
        down, up, bit = CLICK_CODES[button]
        t.move(x, y)
        start = t.mark()
        t.click(button)
        at = packed(x, y)
        check_equal(t.settle(start), [Event(down, at, bit), Event(up, at, 0)], f"{button} click")
    t.move(260, 380)
    start = t.mark()
    t.press("middle")
    # The poll that saw the press sent its own drag pair; hold the button until a later
    # poll has reported it held too, so that a drag pair falls between press and release.
    t.host.wait_events(lambda events: len(events) >= 5, "a poll with the middle button held",
                       start)
    t.release("middle")
    events = t.settle(start)
    at = packed(260, 380)
    check_equal(events[:3], [Event(DRAGX, 0, M), Event(DRAGY, 0, M), Event(MDOWN, at, M)],
                "middle press: a drag by nothing, then the press")
    check_equal(events[-1], Event(MUP, at, 0), "middle release")
    check_equal(drag_totals(events[3:-1], M), (0, 0), "drag while the middle button is held")


def check_double_clicks(t, button, double):
    down, up, bit = CLICK_CODES[button]
    at = packed(*t.center)
    start = t.mark()
    t.click(button)
    first = t.released[button]
    t.click(button)
    t.check_quick(button, first)
    check_equal(t.settle(start), [Event(down, at, bit), Event(up, at, 0), Event(down, at, bit),
                                  Event(up, at, 0), Event(double, at, 0)],
                f"{button} double click (the first release of the process is never one)")
    t.wait_past_double_click(button)
    start = t.mark()
    t.click(button)
    check_equal(t.settle(start), [Event(down, at, bit), Event(up, at, 0)],
                f"{button} click after the double-click time")


@scenario
def left_double_click(t):
    check_double_clicks(t, "left", LDBL)


@scenario
def right_double_click(t):
    """The right button's double click code, 1131, comes after its release code, 1132."""
    check_double_clicks(t, "right", RDBL)


@scenario
def triple_click(t):
    """Every release within the double-click time of the one before is a double click."""
    at = packed(*t.center)
    start = t.mark()
    t.click("left")
    previous = t.released["left"]
    for _ in range(2):
        t.click("left")
        t.check_quick("left", previous)
        previous = t.released["left"]
    click = [Event(LDOWN, at, L), Event(LUP, at, 0)]
    double = [Event(LDBL, at, 0)]
    check_equal(t.settle(start), click + click + double + click + double, "triple click")


def check_chord(t, first, second):
    """A chord started with `first`: its press, then only drags while both are held, and its
    release once both are up."""
    down, up, bit = CLICK_CODES[first]
    x, y = t.center
    t.move(x, y)
    start = t.mark()
    t.press(first)
    t.press(second)
    t.host.wait_sync(lambda cx, cy, held, full: full == 0, "the chord in progress")
    t.move(x + 20, y + 10)
    t.move(x + 15, y + 35)
    t.release(second)
    t.release(first)
    t.host.wait_sync(lambda cx, cy, held, full: full == 1, "the chord over")
    events = t.settle(start)
    end = packed(x + 15, y + 35)
    check_equal(events[0], Event(down, packed(x, y), bit), f"{first} press before the chord")
    check_equal(events[-1], Event(up, end, 0), f"{first} release once the chord is over")
    check_equal(drag_totals(events[1:-1], L | R), (15, 35), "drag deltas during the chord")
    check(any(event.value for event in events[1:-1]), "the moves show in the drag deltas")


@scenario
def chord_drag(t):
    """Left and right together drag and suppress the buttons' own events."""
    check_chord(t, "left", "right")
    check_chord(t, "right", "left")


@scenario
def middle_drag(t):
    x, y = t.center
    start = t.mark()
    t.press("middle")
    t.move(x + 25, y - 15)
    t.move(x - 5, y - 40)
    t.release("middle")
    events = t.settle(start)
    check_equal(events[:3], [Event(DRAGX, 0, M), Event(DRAGY, 0, M), Event(MDOWN, packed(x, y), M)],
                "middle press")
    check_equal(events[-1], Event(MUP, packed(x - 5, y - 40), 0), "middle release")
    check_equal(drag_totals(events[3:-1], M), (-5, -40), "drag deltas")


@scenario
def wheel(t):
    for button, value in ((4, 120), (5, -120), (5, -120), (4, 120)):
        start = t.mark()
        t.desktop.xdotool("click", button)
        t.host.wait_events(lambda events: events, f"a wheel event for button {button}", start)
        check_equal(t.settle(start), [Event(WHEEL, value, 0)], f"wheel button {button}")


@scenario
def modifier_clicks(t):
    """Shift, Ctrl and Alt, left or right, held during clicks show in every event's
    modifiers."""
    at = packed(*t.center)
    # 62, 105 and 108: the X key codes of the right Shift, Ctrl and Alt keys.
    cases = [("shift", SHIFT, "left"), ("ctrl", CTRL, "right"), ("alt", ALT, "left"),
             ("shift ctrl alt", SHIFT | CTRL | ALT, "right"),
             ("62 105 108", SHIFT | CTRL | ALT, "left")]
    for keys, bits, button in cases:
        down, up, bit = CLICK_CODES[button]
        t.hold_keys(*keys.split())
        t.wait_held(bits, f"{keys} held")
        t.wait_past_double_click(button)
        start = t.mark()
        t.click(button)
        check_equal(t.settle(start), [Event(down, at, bits | bit), Event(up, at, bits)],
                    f"{button} click with {keys}")
        t.lift_keys(*keys.split())
        t.wait_held(0, f"{keys} released")


@scenario
def keys_by_scan_code(t):
    """IsDown and IsKeyDown answer from DirectInput's scan codes, left and right keys apart."""
    t.hold_keys("a")
    t.wait_reply("isdown 1e", ["128"], "A down")
    t.hold_keys("shift")
    t.wait_reply("poll", ["0", "1e,2a"], "A and left Shift down")
    for command, reply in [("iskeydown 1e 2a", "1"), ("iskeydown 2a 1e", "1"),
                           ("iskeydown 1e", "1"), ("iskeydown", "1"), ("iskeydown 1e 2a 1d", "0"),
                           ("iskeydown 36", "0"), ("isdown 2a", "128"), ("isdown 1d", "0"),
                           ("isdown 30", "0")]:
        check_equal(t.host.request(command), [reply], command)
    t.hold_keys("105", "Up")  # 105: the right Ctrl key
    t.wait_reply("poll", ["0", "1e,2a,9d,c8"], "right Ctrl and Up down too")
    for command, reply in [("iskeydown 1e 2a 9d c8", "1"), ("isdown 9d", "128"),
                           ("isdown 1d", "0"), ("iskeydown 1d 1e", "0")]:
        check_equal(t.host.request(command), [reply], command)
    t.lift_keys("a", "shift", "105", "Up")
    t.wait_reply("poll", ["0", "-"], "every key up")
    for command, reply in [("isdown 1e", "0"), ("iskeydown 1e 2a", "0"), ("iskeydown", "1")]:
        check_equal(t.host.request(command), [reply], command)


def lose_foreground(t):
    gains = len(t.host.gains)
    check_equal(t.host.request("steal"), ["1"], "the other window in the foreground")
    t.host.wait_gain(-1, gains, "a failing keyboard poll")
    for _ in range(2):
        check_equal(t.host.request("poll"), ["-1", "-"], "poll while in the background")
    t.hold_keys("a")
    t.host.sync()
    check_equal(t.host.request("poll"), ["-1", "-"], "a key pressed while in the background")
    t.lift_keys("a")


def regain_foreground(t):
    gains = len(t.host.gains)
    check_equal(t.host.request("back"), ["1"], "the host window in the foreground again")
    t.host.wait_gain(0, gains, "the keyboard poll recovering")
    check_equal(t.host.request("poll"), ["0", "-"], "poll after recovering, no key held")
    t.hold_keys("b")
    t.wait_reply("poll", ["0", "30"], "B down after recovering")
    t.lift_keys("b")
    t.wait_reply("poll", ["0", "-"], "B up")


@scenario
def foreground_loss(t):
    """Another window takes the foreground: the keyboard reads fail and every key reads as
    up. Once the window is back in front the poll recovers and reads the real keys again."""
    t.hold_keys("a")
    t.wait_reply("poll", ["0", "1e"], "A down")
    t.lift_keys("a")
    t.wait_reply("poll", ["0", "-"], "A up")
    lose_foreground(t)
    regain_foreground(t)


@scenario
def background_wheel(t):
    """Wheel turns made while another window is in front are lost: none arrives in the
    background, nor once the window is back; the next turn is reported."""
    lose_foreground(t)
    start = t.mark()
    for _ in range(2):
        t.desktop.xdotool("click", 4)
    t.host.sync()
    regain_foreground(t)
    wheel_events = [event for event in t.settle(start) if event.code == WHEEL]
    check_equal(wheel_events, [], "wheel events for turns made in the background")
    start = t.mark()
    t.desktop.xdotool("click", 5)
    t.host.wait_events(lambda events: events, "a wheel event in the foreground", start)
    check_equal(t.settle(start), [Event(WHEEL, -120, 0)], "a turn once the window is back")


@scenario
def click_between_polls(t):
    """A click that begins and ends between two polls is not seen: polling is paused while
    the button goes down and up (the host still handles its messages), and the polls after
    that find the button up."""
    x, y = t.center
    check_equal(t.host.request("pause"), [], "pause")
    start = t.mark()
    for button in ("left", "right"):
        t.hold_button(button)
        time.sleep(0.2)
        t.lift_button(button)
        time.sleep(0.2)
    check_equal(t.host.request("resume"), [], "resume")
    check_equal(t.settle(start), [], "events for clicks made while polling was paused")
    start = t.mark()
    t.click("left")
    check_equal(t.settle(start), [Event(LDOWN, packed(x, y), L), Event(LUP, packed(x, y), 0)],
                "a click while polling")


def mouse_state(t):
    """(x, y, z, buttons) of a GainMouseState that succeeded."""
    reply = t.host.request("mousestate")
    check_equal(reply[0], "0", "GainMouseState result")
    return tuple(int(word) for word in reply[1:])


def changed_state(t, previous, what):
    """Reads the state until it differs from `previous`."""
    def read():
        state = mouse_state(t)
        return state if state != previous else None

    return t.host.wait_until(read, what)


def summed_moves(t, dx, dy):
    """Reads relative states until their deltas add up to (dx, dy); fails on overshoot."""
    total = [0, 0]

    def arrived():
        x, y, z, buttons = mouse_state(t)
        total[0] += x
        total[1] += y
        check(abs(total[0]) <= abs(dx) and abs(total[1]) <= abs(dy),
              f"relative deltas {total} went past {dx},{dy}")
        return total == [dx, dy]

    t.host.wait_until(arrived, f"relative deltas adding up to {dx},{dy}")


def check_absolute_mode(t):
    check_equal(t.host.request("mousemode abs"), ["1", "1"], "SetMouseMode(true), IsMouseAbs")
    before = mouse_state(t)
    check_equal(mouse_state(t), before, "absolute state read twice without input")
    t.desktop.xdotool("mousemove", t.center[0] + 40, t.center[1] + 30)
    after = changed_state(t, before, "the absolute position to change")
    check_equal(after[:2], (before[0] + 40, before[1] + 30), "absolute x, y after a move by 40,30")
    t.desktop.xdotool("click", 4)
    wheeled = changed_state(t, after, "the absolute wheel to change")
    check_equal(wheeled, (after[0], after[1], after[2] + 120, 0),
                "absolute state after a wheel turn")
    t.hold_button("left")
    t.host.wait_until(lambda: mouse_state(t)[3] == 1, "button 0 down in the state")
    t.lift_button("left")
    t.host.wait_until(lambda: mouse_state(t)[3] == 0, "button 0 up in the state")


def check_relative_mode(t):
    check_equal(t.host.request("mousemode rel"), ["1", "0"], "SetMouseMode(false), IsMouseAbs")
    mouse_state(t)
    t.desktop.xdotool("mousemove", t.center[0] + 25, t.center[1] + 55)
    summed_moves(t, -15, 25)
    check_equal(mouse_state(t), (0, 0, 0, 0), "relative state with no motion since the last read")
    t.desktop.xdotool("click", 5)
    t.host.wait_until(lambda: mouse_state(t)[2] == -120, "a relative wheel turn")


@scenario
def mouse_mode(t):
    """Absolute mode reports positions that follow the pointer and a wheel total; relative mode
    reports the motion since the last read. Polling is paused so that only these reads take
    the mouse's data."""
    check_equal(t.host.request("pause"), [], "pause")
    check_absolute_mode(t)
    check_relative_mode(t)
    check_equal(t.host.request("resume"), [], "resume")


# Scenarios whose host records its polls into a session file.
RECORDED = {"record_replay", "recording_after_exit", "recording_after_terminate",
            "recording_after_crash"}

MODIFIER_BITS = {"lbutton": L, "rbutton": R, "mbutton": M, "ctrl": CTRL, "shift": SHIFT,
                 "alt": ALT}


def tool_items(t, tool, what, session, extra_buttons, timeout=60):
    """The JSON Lines items that `tool`, zorreplay or a program that takes its options
    (zorfeedmodel), prints for a session, with the host's threshold and double-click time;
    with `extra_buttons`, as for a host that asked for them."""
    check(tool and os.path.exists(tool),
          f"{what} is missing ({tool}): build the linux preset first")
    extra = ["--extra-buttons"] if extra_buttons else []
    result = subprocess.run([tool, "--json", *extra, "--precision", str(PRECISION),
                             "--double-click", str(t.double_click_ms), session],
                            capture_output=True, text=True, timeout=timeout)
    check(result.returncode == 0, f"{what} failed: {result.stderr.strip()}")
    return [json.loads(line) for line in result.stdout.splitlines()]


def item_event(item):
    """The event of an item that has one (a "code")."""
    bits = sum(MODIFIER_BITS[name] for name in item["modifiers"])
    return Event(item["code"], item["value"], bits)


def replayed_events(t, session=None, extra_buttons=False):
    """The events zorreplay (the replay library's thin program) gives for a recording (the
    host's, unless given), replayed on the simulation; with `extra_buttons`, as for a host
    that asked for them."""
    items = tool_items(t, t.replay_tool, "zorreplay", session or t.record, extra_buttons)
    return [item_event(item) for item in items if "code" in item]


def release_after(t, button, since, interval_ms):
    """Presses the button, then lets it go `interval_ms` after `since` (the driver's clock);
    returns when the release was sent."""
    t.press(button)
    time.sleep(max(0.0, since + interval_ms / 1000 - time.monotonic()))
    sent = time.monotonic()
    t.lift_button(button)
    t.host.wait_sync(lambda x, y, held, full: not held & BUTTONS[button][1], f"{button} up")
    return sent


def releases_around_double_click_time(t):
    """Left releases 480 to 520 ms after the one before: on both sides of the double-click
    time, which a recording must replay exactly. Returns how many of them were double
    clicks and how many were not."""
    start = t.mark()
    since = release_after(t, "left", time.monotonic(), 0)
    ms = t.double_click_ms
    for interval in (ms - 20, ms + 20, ms - 10, ms + 10, ms - 5, ms + 5, ms, ms - 15, ms + 15):
        since = release_after(t, "left", since, interval)
    t.settle(start)
    events = t.host.events[start:]
    ups = [i for i, event in enumerate(events) if event.code == LUP]
    doubles = sum(1 for i in ups[1:] if i + 1 < len(events) and events[i + 1].code == LDBL)
    return doubles, len(ups) - 1 - doubles


@scenario
def record_replay(t):
    """A session recorded from real input with the recorder library replays through the
    replay library on the simulation into the same events the live module sent, releases
    close to the double-click time included."""
    t.move(200, 180)
    t.click("left")
    t.click("left")
    t.move(320, 260)
    t.click("right")
    t.hold_button("middle")
    t.move(340, 270)
    t.lift_button("middle")
    for button in (4, 5):
        start = t.mark()
        t.desktop.xdotool("click", button)
        t.host.wait_events(lambda events: events, "a wheel event", start)
    t.hold_keys("shift")
    t.wait_held(SHIFT, "shift down")
    t.click("left")
    t.lift_keys("shift")
    t.wait_held(0, "shift up")
    t.wait_past_double_click("left")
    doubles, singles = releases_around_double_click_time(t)
    check(doubles and singles, f"releases near the double-click time gave {doubles} double "
          f"clicks and {singles} single ones: both are needed")
    t.settle(0)
    t.host.stop()
    live = list(t.host.events)
    check(len(live) >= 12, f"the session produced events: {live}")
    check_equal(replayed_events(t), live, "replayed events against the live ones")


def session_polls(path):
    """The polls of a session file as the replay counts them ("poll" lines before the first
    NUL byte, each with its newline), and whether the file ends in NUL bytes, as a recording
    that was not closed does."""
    with open(path, "rb") as session:
        text, *zeros = session.read().split(b"\0", 1)
    polls = sum(1 for line in text.split(b"\n")[:-1] if line.strip() == b"poll")
    return polls, bool(zeros)


# How "die" ends the host, and the exit status it then has: the crash ends it with the access
# violation's code, 0xC0000005, of which the status keeps the low byte.
DEATHS = {"exit": 4, "terminate": 3, "crash": 0x05}


def recording_cut_short(t, how):
    """The host ends without closing its recording (ExitProcess, TerminateProcess or an access
    violation) while it polls and the pointer moves: the file replays every poll recorded
    before the end, with the events the live module sent in them."""
    t.move(200, 180)
    t.click("left")
    t.hold_button("middle")
    t.move(320, 260)
    t.lift_button("middle")
    t.settle(0)
    recorded = int(t.host.request(f"die {how}")[0])
    before = list(t.host.events)
    for x, y in ((340, 280), (370, 250), (400, 280), (430, 250)):
        t.desktop.xdotool("mousemove", x, y)
    status = t.host.wait_exit(30)
    check(status == DEATHS[how], f"the host's exit status after 'die {how}': {status}")
    polls, unclosed = session_polls(t.record)
    check(unclosed, "the file ends in NUL bytes: the host died with its recording open")
    check(recorded > 0 and polls >= recorded,
          f"{polls} polls in the file, {recorded} recorded before 'die {how}'")
    replayed = replayed_events(t)
    check(len(before) >= 4, f"the recording holds events: {before}")
    check_equal(replayed[:len(before)], before, "the events of the polls recorded before 'die'")
    check_equal(replayed, t.host.events[:len(replayed)], "the replayed events against the live")


@scenario
def recording_after_exit(t):
    recording_cut_short(t, "exit")


@scenario
def recording_after_terminate(t):
    recording_cut_short(t, "terminate")


@scenario
def recording_after_crash(t):
    recording_cut_short(t, "crash")


def counted_events(t, window):
    """The events zorrecord's title says it has seen, or -1 before it says."""
    found = re.search(r"(\d+) events", t.desktop.xdotool("getwindowname", window))
    return int(found.group(1)) if found else -1


def after_count_rises(t, window, action, what):
    """Runs action() once zorrecord's count of events is steady, then waits for it to rise."""
    before = counted_events(t, window)
    time.sleep(0.3)  # the title shows the count four times a second
    while counted_events(t, window) != before:
        before = counted_events(t, window)
        time.sleep(0.3)
    action()
    t.host.wait_until(lambda: counted_events(t, window) > before, what)


def find_window(t, pattern):
    """The mapped X windows whose name matches; none yet is not an error."""
    try:
        return t.desktop.xdotool("search", "--onlyvisible", "--name", pattern).split()
    except SetupError:
        return []


@scenario
def zorrecord_tool(t):
    """zorrecord, the recording tool for users: a click in its window goes into the file it
    names, and the polls and events it reports are the file's, replayed."""
    check(t.recorder_tool and os.path.exists(t.recorder_tool),
          f"zorrecord is missing ({t.recorder_tool})")
    session = os.path.join(t.log_dir, "zorrecord.session")
    with open(os.path.join(t.log_dir, "zorrecord-stderr.log"), "w") as log:
        tool = spawn([WINE_LOADERS[t.bits], t.recorder_tool, "--precision", str(PRECISION),
                      "--seconds", "40", "Z:" + os.path.abspath(session)],
                     t.desktop.env, stdout=subprocess.PIPE, stderr=log, text=True)
        try:
            window = t.host.wait_until(lambda: find_window(t, "^zorrecord"),
                                       "zorrecord's window", 20)[0]
            t.desktop.xdotool("windowfocus", "--sync", window)
            after_count_rises(t, window, lambda: t.desktop.xdotool(
                "mousemove", "--window", window, 200, 150), "zorrecord seeing the move")
            after_count_rises(t, window, lambda: t.desktop.xdotool("mousedown", 1),
                              "zorrecord seeing the press")
            after_count_rises(t, window, lambda: t.desktop.xdotool("mouseup", 1),
                              "zorrecord seeing the release")
            t.desktop.xdotool("key", "Escape")
            output, _ = tool.communicate(timeout=10)
        finally:
            stop_process(tool, 1.0)
    lines = output.splitlines()
    counts = re.search(r"zorrecord: (\d+) polls, (\d+) events recorded into", output)
    check(tool.returncode == 0 and counts, f"zorrecord's report: {output!r}")
    check(len(lines) == 3 and lines[0].startswith("zorrecord: recording into ")
          and lines[1].startswith(counts.group(0)) and lines[2].startswith("Replay with: "),
          f"zorrecord's report, its start first and the replay's command last: {output!r}")
    # Given the file by its Wine path, the hint names its Linux path: it pastes into a shell.
    check_equal(shlex.split(lines[2][len("Replay with: "):]),
                ["zorreplay", "--precision", str(PRECISION), "--double-click",
                 str(t.double_click_ms), os.path.abspath(session)], "the replay's command")
    replayed = replayed_events(t, session)
    with open(session) as recording:
        polls = sum(1 for line in recording if line.strip() == "poll")
    check_equal((polls, len(replayed)), tuple(map(int, counts.groups())),
                "the polls and events zorrecord reported against its file's")
    codes = [event.code for event in replayed]
    check(LDOWN in codes and LUP in codes[codes.index(LDOWN):], f"the click in {codes}")
