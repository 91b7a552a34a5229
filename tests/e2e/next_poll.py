"""What the keyboard manager's message-fed mode must deliver, poll by poll: every press,
release and horizontal wheel turn the window received, by the first poll after its message,
at the message's position, with the keys held at the message and its releases timed by the
message's time. The host runs with --poll-marks 1: the messages printed before a mark reached
the window before that poll, and the events printed after the mark before it are the poll's."""

import collections

from host import Event, PollMark
from trial import (ALT, CTRL, DRAGX, DRAGY, HWHEEL, L, LDBL, LDOWN, LUP, M, MDOWN, MUP, R, RDBL,
                   RDOWN, RUP, SHIFT, X1DOWN, X1UP, X2DOWN, X2UP, Failure, check, packed)

# One click of the driver: the button (or horizontal wheel), the keys held around it, how long
# the button is held and the pause after its release, in milliseconds.
Click = collections.namedtuple("Click", "button keys hold gap")

KEY_BITS = {"shift": SHIFT, "ctrl": CTRL, "alt": ALT}

# xdotool's number, the press and release messages, the X button in wParam's high word (0 for
# the others), the event codes (None: no double clicks) and the button's modifier bit.
Button = collections.namedtuple("Button", "number press release xbutton down up double bit")
BUTTONS = {
    "left": Button(1, "lbuttondown", "lbuttonup", 0, LDOWN, LUP, LDBL, L),
    "right": Button(3, "rbuttondown", "rbuttonup", 0, RDOWN, RUP, RDBL, R),
    "middle": Button(2, "mbuttondown", "mbuttonup", 0, MDOWN, MUP, None, M),
    "x1": Button(8, "xbuttondown", "xbuttonup", 1, X1DOWN, X1UP, None, 0),
    "x2": Button(9, "xbuttondown", "xbuttonup", 2, X2DOWN, X2UP, None, 0),
}
# The horizontal wheel: xdotool's button and the turn of the WM_MOUSEHWHEEL it gives.
WHEELS = {"hleft": (6, -120), "hright": (7, 120)}
EXTRA = {"x1", "x2", *WHEELS}

TRANSITION_MESSAGES = {name for button in BUTTONS.values()
                       for name in (button.press, button.release)} | {"mousehwheel"}


def xdotool_words(clicks):
    """One xdotool command line that makes the clicks, each with its keys held around it."""
    words = []
    for click in clicks:
        number = WHEELS[click.button][0] if click.button in WHEELS else BUTTONS[click.button].number
        words += [word for key in click.keys for word in ("keydown", key)]
        words += ["mousedown", number, "sleep", click.hold / 1000, "mouseup", number]
        words += [word for key in click.keys for word in ("keyup", key)]
        words += ["sleep", click.gap / 1000]
    return words


def signed_word(bits, shift):
    word = (bits >> shift) & 0xFFFF
    return word - 0x10000 if word & 0x8000 else word


def message_point(message, origin):
    """A button message's position on the screen: its lParam is in client coordinates."""
    return signed_word(message.lparam, 0) + origin[0], signed_word(message.lparam, 16) + origin[1]


def expected_messages(clicks):
    """(click, message name, wParam's high word or None, press) for each message the clicks
    give the window: a press and a release, or one WM_MOUSEHWHEEL."""
    for click in clicks:
        if click.button in WHEELS:
            yield click, "mousehwheel", WHEELS[click.button][1], True
            continue
        button = BUTTONS[click.button]
        xbutton = button.xbutton or None
        yield click, button.press, xbutton, True
        yield click, button.release, xbutton, False


class Delivery:
    """The events the module sends for the transitions of clicks made one at a time (no
    chords), as a poll at each message would: presses and releases at the message's
    position, the middle button's drag pair by nothing before its press, a release within the
    double-click time of the one before a double click (by the messages' times; the first
    release of the process starts the clock), the extra buttons only when asked for."""

    def __init__(self, origin, double_click_ms, extra_buttons):
        self.origin = origin
        self.double_click_ms = double_click_ms
        self.extra_buttons = extra_buttons
        self.held = None  # the click whose button is down
        self.releases = {}  # button -> message time of its last release

    def transition(self, click, message, press):
        bits = sum(KEY_BITS[key] for key in click.keys)
        if click.button in EXTRA and not self.extra_buttons:
            return []
        if click.button in WHEELS:
            return [Event(HWHEEL, WHEELS[click.button][1], bits)]
        button = BUTTONS[click.button]
        at = packed(*message_point(message, self.origin))
        if press:
            self.held = click
            drag = self._drag(bits) if click.button == "middle" else []
            return drag + [Event(button.down, at, button.bit | bits)]
        self.held = None
        events = [Event(button.up, at, bits)]
        if button.double and self._double_click(click.button, message.time):
            events.append(Event(button.double, at, bits))
        return events

    def poll_end(self):
        """The call's own step at the end of a poll: a drag by nothing while the middle button
        is held, with the keys still held around its click."""
        if self.held and self.held.button == "middle":
            return self._drag(sum(KEY_BITS[key] for key in self.held.keys))
        return []

    @staticmethod
    def _drag(bits):
        return [Event(DRAGX, 0, M | bits), Event(DRAGY, 0, M | bits)]

    def _double_click(self, button, time):
        last = self.releases.get(button, time)
        self.releases[button] = time
        elapsed = (time - last) % (1 << 32)
        return 0 < elapsed < self.double_click_ms


def covered(host):
    """Whether every event and message so far is behind a poll mark."""
    last = mark_before(host, len(host.polls))
    return (last.events, last.messages) == (len(host.events), len(host.messages))


def quiet_point(host):
    """The number of poll marks, once a poll has come after every message and event so far."""
    host.wait_until(lambda: host.sync() and covered(host), "a poll after the last message")
    return len(host.polls)


def mark_before(host, start):
    """The mark before the `start`-th: how many events and messages came before that poll's."""
    return host.polls[start - 1] if start else PollMark(0, 0)


def poll_segments(host, start):
    """(messages, events) of each marked poll from the `start`-th: the messages that reached
    the window since the poll before it, and the events it sent."""
    before = mark_before(host, start)
    for mark in host.polls[start:]:
        yield (host.messages[before.messages:mark.messages], host.events[before.events:mark.events])
        before = mark


def delivery_faults(expected, actual):
    """Counts, over the polls' expected and actual events, the events no poll sent (lost),
    those sent without a transition (extra), those a later poll sent (late) and the polls
    that sent the right events in another order."""
    missing, surplus = [], []
    misordered = 0
    for index, (wanted, got) in enumerate(zip(expected, actual)):
        want, have = collections.Counter(wanted), collections.Counter(got)
        missing += [(index, event) for event in (want - have).elements()]
        surplus += [(index, event) for event in (have - want).elements()]
        misordered += want == have and wanted != got
    late = 0
    for index, event in missing:
        match = next((item for item in surplus if item[1] == event and item[0] > index), None)
        if match:
            surplus.remove(match)
            late += 1
    return {"lost": len(missing) - late, "extra": len(surplus), "late": late,
            "misordered polls": misordered}


def check_polls(host, start, expected, actual):
    """Each marked poll from the `start`-th sent the events expected of it: else a failure that
    counts the faults and shows the first poll that differs, after its messages."""
    faults = delivery_faults(expected, actual)
    if any(faults.values()):
        index = next(i for i, pair in enumerate(zip(expected, actual)) if pair[0] != pair[1])
        segments = list(poll_segments(host, start))
        raise Failure(f"events at the poll after their messages: {faults}; the first poll "
                      f"that differs, {index} of {len(actual)}, after the messages "
                      f"{segments[index][0]}:\n  expected {expected[index]}\n  "
                      f"actual   {actual[index]}")


def check_next_poll(t, clicks, start, pointer, extra_buttons=False):
    """Waits for the window to receive every message of `clicks` and for a poll after the
    last one, then checks each marked poll from the `start`-th: the transitions of the
    messages before it, and nothing else, in the order the window received them. Returns the
    number of transitions and of polls."""
    plan = list(expected_messages(clicks))
    t.host.wait_messages(lambda names: sum(name in TRANSITION_MESSAGES for name in names)
                         >= len(plan), f"the window receiving {len(plan)} transitions",
                         mark_before(t.host, start).messages, timeout=15)
    quiet_point(t.host)
    delivery = Delivery(t.origin, t.double_click_ms, extra_buttons)
    steps = iter(plan)
    expected, actual, received = [], [], []
    for messages, events in poll_segments(t.host, start):
        wanted = []
        for message in messages:
            if message.name not in TRANSITION_MESSAGES:
                continue
            click, name, word, press = next(steps, (None, None, None, None))
            check(click and (message.name, signed_word(message.wparam, 16) if word else None)
                  == (name, word), f"message {message} where the clicks give {name} {word}")
            # WM_MOUSEHWHEEL has the screen's coordinates on Windows but the client area's
            # under Wine 8: the position it gives the module shows in the events.
            check(name == "mousehwheel" or message_point(message, t.origin) == pointer,
                  f"{message} at the pointer, {pointer}")
            wanted += delivery.transition(click, message, press)
            received.append(message)
        expected.append(wanted + delivery.poll_end())
        actual.append(events)
    check(len(received) == len(plan), f"the window received {len(received)} of the "
          f"{len(plan)} transitions of the clicks")
    check_polls(t.host, start, expected, actual)
    return len(received), len(actual)


def check_at_next_poll(host, message_index, event_index, what):
    """The event was sent by the first poll after the message reached the window."""
    def poll_after(count, field):
        return next((i for i, mark in enumerate(host.polls) if getattr(mark, field) > count), None)

    sent, due = poll_after(event_index, "events"), poll_after(message_index, "messages")
    check(sent is not None and sent == due,
          f"{what}: {host.events[event_index]} sent by poll {sent}, its message "
          f"{host.messages[message_index]} before poll {due}")
