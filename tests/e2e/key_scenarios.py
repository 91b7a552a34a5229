"""Scenarios of the keyboard's side of the message-fed mode: real key taps and typing through
Wine, each key event at the poll after its message with its scan code, in order with the
clicks (next_poll.py's poll marks), every tap in the sticky keys' reads, auto-repeats, text,
the focus lost with a key held, and a host that asked for none of it."""

import collections
import random
import time

from host import Event
from next_poll import Click, Delivery, check_polls, mark_before, poll_segments, quiet_point
from scenarios import (HOST_OPTIONS, RECORDED, SCENARIOS, host_options, layout, replayed_events,
                       scenario)
from trial import ALT, CTRL, L, LDOWN, LUP, SHIFT, check, check_equal, packed

KEYDOWN, KEYUP, KEYREPEAT, CHAR = 1147, 1148, 1149, 1150

# The keys tapped, by their xdotool names, with their DirectInput scan codes (US layout).
KEY_TABLE = {
    **{letter: code for letter, code in zip(
        "qwertyuiop", range(0x10, 0x1A))},
    **{letter: code for letter, code in zip("asdfghjkl", range(0x1E, 0x27))},
    **{letter: code for letter, code in zip("zxcvbnm", range(0x2C, 0x33))},
    **{digit: 0x02 + index for index, digit in enumerate("1234567890")},
    **{f"F{n}": 0x3A + n for n in range(1, 11)}, "F11": 0x57, "F12": 0x58,
    "Up": 0xC8, "Down": 0xD0, "Left": 0xCB, "Right": 0xCD, "Home": 0xC7, "End": 0xCF,
    "Prior": 0xC9, "Next": 0xD1, "Insert": 0xD2, "Delete": 0xD3,
    **{f"KP_{digit}": code for digit, code in zip(
        "0123456789", (0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49))},
    "KP_Enter": 0x9C, "KP_Divide": 0xB5,
    "Shift_L": 0x2A, "Control_L": 0x1D, "Alt_L": 0x38,
    "space": 0x39, "Escape": 0x01, "Tab": 0x0F, "BackSpace": 0x0E, "Return": 0x1C,
}

KEY_MESSAGES = {"keydown", "keyup", "syskeydown", "syskeyup"}
PRESSES = {"keydown", "syskeydown"}
# The virtual keys of Shift, Ctrl and Alt, and their modifier bits.
MODIFIER_VKS = {0x10: SHIFT, 0x11: CTRL, 0x12: ALT}
# Keys whose messages' scan codes are not DirectInput's: by their virtual keys.
BY_VIRTUAL_KEY = {0x13: 0xC5, 0x90: 0x45, 0x2C: 0xB7}

KeyTap = collections.namedtuple("KeyTap", "key hold gap")


def keyed(poll_ms, *more):
    """A host in the message-fed mode that polls every `poll_ms`, marks its polls, reports key
    events, keeps the taps, traces the keyboard's messages and prints its keyboard reads."""
    return ("--messages", 1, "--poll-ms", poll_ms, "--poll-marks", 1, "--key-events", 1,
            "--sticky-keys", 1, "--trace-keys", 1, "--print-keys", 1, *more)


def scan_code(message):
    """The DirectInput scan code of a key message, as the module gives it."""
    vk = message.wparam & 0xFF
    if vk in BY_VIRTUAL_KEY:
        return BY_VIRTUAL_KEY[vk]
    return (message.lparam >> 16 & 0xFF) | (0x80 if message.lparam >> 24 & 1 else 0)


class KeyDelivery:
    """The events of the key messages the window received, in order: a press of a key not
    down, a repeat of one down, a release of one down; the value its scan code and virtual
    key, the modifiers the Shift, Ctrl and Alt the thread has at the message."""

    def __init__(self):
        self.down = {}  # scan code -> virtual key
        self.modifiers = 0

    def events(self, message):
        code, vk = scan_code(message), message.wparam & 0xFF
        press = message.name in PRESSES
        if vk in MODIFIER_VKS:
            self.modifiers = (self.modifiers | MODIFIER_VKS[vk] if press
                              else self.modifiers & ~MODIFIER_VKS[vk])
        if press:
            kind = KEYREPEAT if code in self.down else KEYDOWN
            self.down.setdefault(code, vk)
        elif code in self.down:
            kind, vk = KEYUP, self.down.pop(code)
        else:
            return []
        return [Event(kind, code | vk << 8, self.modifiers)]


def expected_polls(t, start, text):
    """What each marked poll from the `start`-th must send: the events of the key messages,
    of the characters with `text` (ASCII: the host's window takes the ANSI code page's), and
    of the left clicks that came before it since the poll before, in the order received."""
    keys = KeyDelivery()
    delivery = Delivery(t.origin, t.double_click_ms, False)
    click = Click("left", (), 0, 0)
    expected, actual = [], []
    for messages, events in poll_segments(t.host, start):
        wanted = []
        for message in messages:
            if message.name in KEY_MESSAGES:
                wanted += keys.events(message)
            elif message.name == "char" and text and 0x20 <= message.wparam < 0x7F:
                wanted.append(Event(CHAR, message.wparam, keys.modifiers))
            elif message.name in ("lbuttondown", "lbuttonup"):
                wanted += delivery.transition(click, message, message.name == "lbuttondown")
        expected.append(wanted)
        actual.append(events)
    return expected, actual


def check_at_next_poll(t, start, text=False):
    """Every key event, character and click at the poll after its message, in order: none
    lost, extra or late. Returns the events compared."""
    quiet_point(t.host)
    expected, actual = expected_polls(t, start, text)
    check_polls(t.host, start, expected, actual)
    return sum(len(events) for events in expected)


def key_words(taps, click_every):
    """One xdotool command line for the taps, with a left click after every `click_every`."""
    words = []
    for index, tap in enumerate(taps):
        words += ["keydown", tap.key, "sleep", tap.hold / 1000, "keyup", tap.key,
                  "sleep", tap.gap / 1000]
        if click_every and index % click_every == click_every - 1:
            words += ["mousedown", 1, "sleep", 0.02, "mouseup", 1, "sleep", 0.04]
    return words


def random_taps(keys, seed):
    """The keys in a fixed random order, each held 20 to 80 ms, 30 to 200 ms apart."""
    generator = random.Random(seed)
    order = list(keys)
    generator.shuffle(order)
    return [KeyTap(key, generator.randint(20, 80), generator.randint(30, 200)) for key in order]


def tap_messages(t, start, count):
    """Waits for the window to have received `count` presses since the `start`-th poll mark."""
    t.host.wait_messages(lambda names: sum(name in PRESSES for name in names) >= count,
                         f"{count} key presses reaching the window",
                         mark_before(t.host, start).messages, timeout=20)


def check_scan_codes(t, start, taps):
    """The key presses delivered since the `start`-th mark are the tapped keys' DirectInput
    codes, in the order tapped, besides those xdotool adds (Num Lock around a numeric key)."""
    first = mark_before(t.host, start).events
    pressed = [event.value & 0xFF for event in t.host.events[first:] if event.code == KEYDOWN]
    wanted = [KEY_TABLE[tap.key] for tap in taps]
    check_equal([code for code in pressed if code in set(wanted)], wanted,
                "the scan codes of the keys pressed")


def check_every_tap_read(t, start):
    """Each press since the `start`-th mark is down in the first keyboard read after its
    message: held, or kept by sticky keys."""
    first = mark_before(t.host, start).messages
    messages = t.host.messages
    for index in range(first, len(messages)):
        message = messages[index]
        if message.name not in PRESSES or message.lparam >> 30 & 1:
            continue
        read = next((read for read in t.host.key_reads if read.messages > index), None)
        check(read is not None and scan_code(message) in read.codes,
              f"the keyboard read after {message}: {read}")


# Poll interval in ms -> the share of the key table its scenario taps.
TAP_POLLS = (16, 100, 250, 1000)


def taps_of(poll_ms):
    keys = sorted(KEY_TABLE)
    share = TAP_POLLS.index(poll_ms)
    return random_taps(keys[share::len(TAP_POLLS)], 31 + poll_ms)


def random_taps_scenario(poll_ms):
    def run(t):
        taps = taps_of(poll_ms)
        start = quiet_point(t.host)
        t.desktop.xdotool(*key_words(taps, 5))
        tap_messages(t, start, len(taps))
        t.host.wait_messages(lambda names: names.count("lbuttonup") >= len(taps) // 5,
                             "the clicks", mark_before(t.host, start).messages)
        compared = check_at_next_poll(t, start)
        check_scan_codes(t, start, taps)
        check_every_tap_read(t, start)
        check_equal(t.host.request("dropped"), ["0"], "transitions the manager dropped")
        print(f"  {len(taps)} taps, {compared} events, each at the poll after its message; "
              f"every tap in the keyboard's reads", flush=True)

    run.__doc__ = (f"Random taps of a quarter of the key table (20 to 80 ms held) with left "
                   f"clicks among them, at {poll_ms} ms polls: each key event and click at the "
                   f"poll after its message with its scan code, every tap down in the next "
                   f"read of the keyboard.")
    return run


for _poll_ms in TAP_POLLS:
    _name = f"keys_random_taps_{_poll_ms}ms"
    SCENARIOS[_name] = random_taps_scenario(_poll_ms)
    HOST_OPTIONS[_name] = keyed(_poll_ms)


@host_options(*keyed(100))
@scenario
def keys_auto_repeat(t):
    """A key held past the repeat delay: its auto-repeats come as IM_KEYREPEAT, each at the
    poll after its message, between the press and the release."""
    start = quiet_point(t.host)
    t.desktop.xdotool("keydown", "a", "sleep", 0.9, "keyup", "a")
    t.host.wait_messages(lambda names: "keyup" in names, "the release",
                         mark_before(t.host, start).messages)
    check_at_next_poll(t, start)
    codes = [event.code for event in t.host.events[mark_before(t.host, start).events:]]
    repeats = codes.count(KEYREPEAT)
    check(codes[:1] == [KEYDOWN] and codes[-1:] == [KEYUP] and repeats >= 3 and
          set(codes) == {KEYDOWN, KEYREPEAT, KEYUP}, f"a press, repeats and a release: {codes}")
    print(f"  {repeats} auto-repeats", flush=True)


# The printable ASCII characters.
ASCII = "".join(map(chr, range(0x20, 0x7F)))


def typed_text(t, start):
    return "".join(chr(event.value) for event in t.host.events[start:] if event.code == CHAR)


def type_text(t, text, *words):
    """Types with xdotool (or sends the key words given) and waits for the characters."""
    start = t.mark()
    t.desktop.xdotool(*(words or ("type", "--delay", 8, text)))
    t.host.wait_until(lambda: t.host.sync() and len(typed_text(t, start)) >= len(text),
                      f"{len(text)} characters", timeout=20)
    time.sleep(0.2)
    t.host.sync()
    return typed_text(t, start)


@host_options("--messages", 1, "--poll-ms", 100, "--text-input", 1)
@scenario
def text_type_ascii(t):
    """xdotool's typing of every printable ASCII character gives exactly that text."""
    check_equal(type_text(t, ASCII), ASCII, "the text typed")


@layout("fr")
@host_options("--messages", 1, "--poll-ms", 100, "--text-input", 1)
@scenario
def text_french_layout(t):
    """With a French layout (set before Wine starts), the keys of é and è, and the dead
    circumflex's key then e, give é, è and ê. The keys are pressed by their X key codes, as a
    user presses them (on a US layout they give 2, 7, [ and e)."""
    keys = {"2 (\u00e9)": 11, "7 (\u00e8)": 16, "[ (dead circumflex)": 34, "e": 26}
    check_equal(type_text(t, "\u00e9\u00e8\u00ea", "key", *keys.values()), "\u00e9\u00e8\u00ea",
                f"the text of the keys {' '.join(keys)}")


@host_options(*keyed(50))
@scenario
def keys_focus_loss(t):
    """A key held when another window takes the focus is released once, at the poll after
    WM_KILLFOCUS; its release in the other window brings nothing more, and no read keeps it."""
    start = t.mark()
    t.hold_keys("a")
    t.host.wait_events(lambda events: Event(KEYDOWN, 0x411E, 0) in events, "the press", start)
    messages = len(t.host.messages)
    check_equal(t.host.request("steal"), ["1"], "the other window in the foreground")
    t.host.wait_messages(lambda names: "killfocus" in names, "WM_KILLFOCUS", messages)
    t.host.wait_events(lambda events: Event(KEYUP, 0x411E, 0) in events, "the release", start)
    t.lift_keys("a")
    time.sleep(0.3)
    t.host.sync()
    codes = [event.code for event in t.host.events[start:]]
    check_equal(codes.count(KEYUP), 1, f"releases of the key held: {codes}")
    check_equal(codes[-1], KEYUP, "nothing after the release")
    lost = next(i for i in range(messages, len(t.host.messages))
                if t.host.messages[i].name == "killfocus")
    check(all(0x1E not in read.codes for read in t.host.key_reads if read.messages > lost),
          f"a read after the focus went with the key down: {t.host.key_reads}")
    check_equal(t.host.request("back"), ["1"], "the host's window in front again")


@host_options("--messages", 1, "--poll-ms", 100, "--poll-marks", 1, "--trace-keys", 1)
@scenario
def keys_unasked(t):
    """A host in the message-fed mode that asked for none of it: taps, typing and a click give
    the click's events alone, as in 1.2."""
    start = quiet_point(t.host)
    taps = random_taps(["a", "space", "Return", "Up", "Shift_L"], 7)
    t.desktop.xdotool(*key_words(taps, 0), "type", "--delay", 8, "ok")  # type takes the rest
    t.desktop.xdotool("mousedown", 1, "sleep", 0.02, "mouseup", 1)
    t.host.wait_messages(lambda names: "lbuttonup" in names, "the click",
                         mark_before(t.host, start).messages)
    quiet_point(t.host)
    at = packed(*t.center)
    check_equal(t.host.events[mark_before(t.host, start).events:],
                [Event(LDOWN, at, L), Event(LUP, at, 0)], "the events")


RECORDED.add("keys_record_replay")


@host_options(*keyed(250, "--text-input", 1))
@scenario
def keys_record_replay(t):
    """A recording of random taps, clicks and typed text, made at 250 ms polls, replays on
    Linux to the events the live module sent, key events and characters included."""
    taps = random_taps(["a", "Shift_L", "Up", "KP_5", "Return", "F5", "Control_L", "z"], 5)
    start = quiet_point(t.host)
    t.desktop.xdotool(*key_words(taps, 3))
    tap_messages(t, start, len(taps))
    check_at_next_poll(t, start, text=True)
    check_equal(type_text(t, "Hello, world!"), "Hello, world!", "the text typed")
    t.host.stop()
    live = list(t.host.events)
    check(any(event.code == KEYDOWN for event in live) and
          any(event.code == CHAR for event in live), "key events and characters recorded")
    check_equal(replayed_events(t), live, "replayed events against the live ones")
