"""Scenarios of the message-fed mode at polls from 16 ms to a second apart: every transition of
real quick clicks is delivered by the next poll (next_poll.py checks each poll), double clicks
are timed by the messages, a click is reported where it happened, and the extra buttons reach
only a host that asked for them."""

import random
import time

from host import Event
from next_poll import (KEY_BITS, Click, check_next_poll, mark_before, poll_segments,
                       quiet_point, xdotool_words)
from scenarios import HOST_OPTIONS, RECORDED, SCENARIOS, host_options, replayed_events, scenario
from trial import (DRAGX, DRAGY, HWHEEL, LDBL, LDOWN, LUP, M, MDOWN, MOUSEMOVE, MUP, R, RDOWN,
                   RUP, L, X1DOWN, X1UP, X2DOWN, X2UP, check, check_equal, packed)


def fed(poll_ms, *more):
    """A host in the message-fed mode that polls every `poll_ms` and marks its polls."""
    return ("--messages", 1, "--poll-ms", poll_ms, "--poll-marks", 1, *more)


# The start value of the random click sequences: every run makes the same clicks.
CLICKS_START = 23
# Keys held around a click; most clicks have none.
KEY_CHOICES = [(), (), (), ("shift",), ("ctrl",), ("alt",), ("shift", "alt"), ("ctrl", "shift")]
# Poll interval in ms -> clicks of its scenario: each takes some 0.2 s.
RANDOM_CLICKS = {16: 20, 100: 20, 250: 20, 1000: 16}


def random_clicks(poll_ms, count):
    """Quick clicks of every button in a fixed random order: held 1 to 60 ms, 1 to 300 ms
    apart, some with modifier keys held around them."""
    generator = random.Random(CLICKS_START + poll_ms)
    buttons = ["left", "right", "middle"] * (count // 3 + 1)
    generator.shuffle(buttons)
    clicks = [Click(button, generator.choice(KEY_CHOICES), generator.randint(1, 60),
                    generator.randint(1, 300)) for button in buttons[:count]]
    held = {key for click in clicks for key in click.keys}
    check(held == {"shift", "ctrl", "alt"} and {c.button for c in clicks} == set(buttons),
          f"the clicks cover every button and key: {clicks}")
    return clicks


def double_click_pair(t):
    """Two left clicks whose releases are 80 ms apart, after the double-click time has run
    out since the last release."""
    time.sleep(t.double_click_ms / 1000 + 0.1)
    return [Click("left", (), 1, 79), Click("left", (), 1, 0)]


def check_double_click(t, start):
    """The last two left releases, 80 ms apart by their messages, end in a double click."""
    ups = [message for message in t.host.messages[mark_before(t.host, start).messages:]
           if message.name == "lbuttonup"]
    apart = ups[-1].time - ups[-2].time
    check(60 <= apart < t.double_click_ms - 100, f"the releases {apart} ms apart, not about 80: "
          f"the driver's timing was off")
    check_equal(t.host.events[-2:], [Event(LUP, packed(*t.center), 0),
                                     Event(LDBL, packed(*t.center), 0)], "the double click")


def random_clicks_scenario(poll_ms, count):
    def run(t):
        clicks = random_clicks(poll_ms, count)
        start = quiet_point(t.host)
        t.desktop.xdotool(*xdotool_words(clicks))
        pair = double_click_pair(t)
        t.desktop.xdotool(*xdotool_words(pair))
        transitions, polls = check_next_poll(t, clicks + pair, start, t.center)
        check_double_click(t, start)
        check_equal(t.host.request("dropped"), ["0"], "transitions the manager dropped")
        print(f"  {transitions} presses and releases over {polls} polls, each at the next "
              f"poll: 0 lost, 0 extra, 0 late", flush=True)

    run.__doc__ = (f"{count} random quick clicks at {poll_ms} ms polls, and two left clicks "
                   f"80 ms apart: each transition at the poll after its message, the pair a "
                   f"double click.")
    return run


for _poll_ms, _count in RANDOM_CLICKS.items():
    _name = f"fed_random_clicks_{_poll_ms}ms"
    SCENARIOS[_name] = random_clicks_scenario(_poll_ms, _count)
    HOST_OPTIONS[_name] = fed(_poll_ms)

# Click then move: the pointer's place at the poll before (A or elsewhere), the button and the
# keys held around the click.
A, B = (150, 150), (450, 350)
ELSEWHERE = (300, 250)
MOVE_CASES = [(A, "left", ()), (A, "right", ("shift",)), (A, "middle", ("ctrl",)),
              (ELSEWHERE, "left", ("shift",))]


def click_events(button, keys, at):
    bits = sum(KEY_BITS[key] for key in keys)
    down, up, bit = {"left": (LDOWN, LUP, L), "right": (RDOWN, RUP, R),
                     "middle": (MDOWN, MUP, M)}[button]
    drag = [Event(DRAGX, 0, M | bits), Event(DRAGY, 0, M | bits)] if button == "middle" else []
    return drag + [Event(down, packed(*at), bit | bits), Event(up, packed(*at), bits)]


def click_then_move(t, before, button, keys):
    """With the pointer at `before` at the last poll, polling is paused while the pointer goes
    to A, if it is not there, a click is made there and the pointer moves on to B; checks that
    the one poll after the pause sends the move to A, the click's events at A with the keys
    held at it and a move at B."""
    t.wait_past_double_click("left")
    t.move(*before)
    start = quiet_point(t.host)
    check_equal(t.host.request("pause"), [], "pause")
    moves = ["mousemove", *A] if before != A else []
    t.desktop.xdotool(*moves, *xdotool_words([Click(button, keys, 20, 0)]), "mousemove", *B)
    t.host.wait_until(lambda: t.host.request("cursor") == list(map(str, B)), "pointer at B")
    check_equal(t.host.request("resume"), [], "resume")
    quiet_point(t.host)
    polls = list(poll_segments(t.host, start))
    name = f"{' '.join(keys)} {button} click at {A}, then a move to {B}"
    check_equal(len(polls), 1, f"{name}: one poll after the pause")
    lead = [Event(MOUSEMOVE, packed(*A), 0)] if before != A else []
    check_equal(polls[0][1], lead + click_events(button, keys, A)
                + [Event(MOUSEMOVE, packed(*B), 0)], name)
    t.released["left"] = time.monotonic()


@host_options(*fed(100))
@scenario
def fed_click_then_move(t):
    """A click at A, then the pointer on to B, both before the next poll (polling paused until
    the system has the pointer at B): the click's events carry A and the keys held at the
    click, and the poll ends with a move at B. From elsewhere, a move to A comes first."""
    for before, button, keys in MOVE_CASES:
        click_then_move(t, before, button, keys)


EXTRA_CLICKS = [Click("x1", (), 20, 40), Click("x2", ("shift",), 30, 120),
                Click("hleft", (), 1, 60), Click("hright", ("ctrl",), 1, 200),
                Click("x2", (), 1, 5), Click("x1", ("alt",), 10, 100), Click("left", (), 10, 60)]
EXTRA_CODES = {X1DOWN, X1UP, X2DOWN, X2UP, HWHEEL}


def extra_buttons(t, asked):
    start = quiet_point(t.host)
    t.desktop.xdotool(*xdotool_words(EXTRA_CLICKS))
    check_next_poll(t, EXTRA_CLICKS, start, t.center, extra_buttons=asked)
    codes = {event.code for event in t.host.events[mark_before(t.host, start).events:]}
    check_equal(codes & EXTRA_CODES, EXTRA_CODES if asked else set(), "the extra buttons' events")


@host_options(*fed(100, "--extra-buttons", 1))
@scenario
def fed_extra_buttons(t):
    """X1, X2 (xdotool's buttons 8 and 9) and the horizontal wheel (6 and 7, -120 and +120)
    reach a host that asked for them, each at the next poll, with the keys held."""
    extra_buttons(t, asked=True)


@host_options(*fed(100))
@scenario
def fed_extra_buttons_unasked(t):
    """A host that did not ask for the extra buttons receives nothing for them; the left
    click after them is delivered as usual."""
    extra_buttons(t, asked=False)


RECORDED.add("fed_record_replay_quick")


@host_options(*fed(250, "--extra-buttons", 1))
@scenario
def fed_record_replay_quick(t):
    """A recording of random quick clicks of every button, the extra ones included, a double
    click 80 ms apart and a click followed by a move before the poll, made in the
    message-fed mode at 250 ms polls, replays to the events the live module sent: the same
    positions and double clicks."""
    clicks = random_clicks(250, 12) + EXTRA_CLICKS
    start = quiet_point(t.host)
    t.desktop.xdotool(*xdotool_words(clicks))
    pair = double_click_pair(t)
    t.desktop.xdotool(*xdotool_words(pair))
    check_next_poll(t, clicks + pair, start, t.center, extra_buttons=True)
    check_double_click(t, start)
    t.released["left"] = time.monotonic()
    click_then_move(t, t.center, "left", ("shift",))
    t.host.stop()
    live = list(t.host.events)
    check_equal(replayed_events(t, extra_buttons=True), live,
                "replayed events against the live ones")
