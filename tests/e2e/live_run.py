"""The long live run of the message-fed mode: random input for minutes (quick clicks of every
button, double and triple clicks, clicks with Shift, Ctrl and Alt held, drags, chords,
overlapping buttons, keys changing during a hold, moves, the wheel, X buttons and the
horizontal wheel), recorded by the host; then, poll by poll, the live events, the recording
replayed by zorreplay and the recording run through the model of the mode (zorfeedmodel) must
be the same, and no button may be reported released twice without a press between.

These scenarios take minutes, so they are not among the suite's (SCENARIOS): steady.sh --long
runs them, and zor_e2e.py runs them by name with --minutes and --start. The suite has a short
one, fed_live_run_quick, so that every run of it makes the three-way comparison."""

import collections
import json
import os
import random
import time

from next_poll import quiet_point, signed_word
from scenarios import (HOST_OPTIONS, RECORDED, host_options, item_event, scenario, session_polls,
                       tool_items)
from trial import (DRAGX, DRAGY, HWHEEL, LDBL, LDOWN, LUP, MDOWN, MOUSEMOVE, MUP, RDBL, RDOWN,
                   RUP, WHEEL, X1DOWN, X1UP, X2DOWN, X2UP, check, check_equal)

# name -> function(trial): each makes input for trial.live_seconds, drawn from the start value
# trial.live_start.
LONG_SCENARIOS = {}

# Poll intervals in ms, and whether the host asks for the extra buttons.
LIVE_RUNS = [(poll_ms, extra) for poll_ms in (16, 50, 250) for extra in (False, True)]

# Input is made in batches of about this many seconds, one xdotool command each.
BATCH_SECONDS = 2.5
# Where the pointer goes: inside the host's client area (100, 100, 400 x 300), off its edges.
AREA = ((115, 485), (115, 385))
KEYS = ("shift", "ctrl", "alt")
KEY_CHOICES = [(), (), (), ("shift",), ("shift",), ("ctrl",), ("alt",), ("shift", "ctrl"),
               ("shift", "alt"), ("ctrl", "alt")]
# xdotool's buttons: left, middle, right, the horizontal wheel (6 left, 7 right), X1, X2.
CLICK_BUTTONS = [1, 1, 1, 1, 3, 3, 3, 2, 2, 8, 9, 6, 7]
DRAG_BUTTONS = [1, 1, 2, 2, 3]

# Press and release codes of each button, for the duplicate check.
BUTTON_CODES = {"left": (LDOWN, LUP), "right": (RDOWN, RUP), "middle": (MDOWN, MUP),
                "x1": (X1DOWN, X1UP), "x2": (X2DOWN, X2UP)}
EVENT_NAMES = {LDOWN: "LDOWN", LUP: "LUP", LDBL: "LDBL", RDOWN: "RDOWN", RUP: "RUP",
               RDBL: "RDBL", MDOWN: "MDOWN", MUP: "MUP", X1DOWN: "X1DOWN", X1UP: "X1UP",
               X2DOWN: "X2DOWN", X2UP: "X2UP", MOUSEMOVE: "MOVE", DRAGX: "DRAGX", DRAGY: "DRAGY",
               WHEEL: "WHEEL", HWHEEL: "HWHEEL"}
DELTA_CODES = {DRAGX, DRAGY, WHEEL, HWHEEL}
PRESS_MESSAGES = {"lbuttondown", "lbuttondblclk", "rbuttondown", "rbuttondblclk",
                  "mbuttondown", "mbuttondblclk", "xbuttondown", "xbuttondblclk"}
RELEASE_MESSAGES = {"lbuttonup", "rbuttonup", "mbuttonup", "xbuttonup"}


class InputPlan:
    """Random input in xdotool's words. Every batch lets go of what it pressed, so that each
    starts with every button and key up."""

    def __init__(self, generator):
        self.random = generator
        self.words = []
        self.seconds = 0.0
        self.actions = collections.Counter()
        self.at = (300, 250)

    def sleep(self, ms):
        self.words += ["sleep", ms / 1000]
        self.seconds += ms / 1000

    def place(self):
        return (self.random.randint(*AREA[0]), self.random.randint(*AREA[1]))

    def move(self, to=None):
        self.at = to or self.place()
        self.words += ["mousemove", *self.at]

    def keys(self, keys, down):
        self.words += [word for key in keys for word in (("keydown" if down else "keyup"), key)]

    def button(self, number, down):
        self.words += ["mousedown" if down else "mouseup", number]

    def click(self, number, hold, gap):
        self.button(number, True)
        self.sleep(hold)
        self.button(number, False)
        self.sleep(gap)

    def batch(self):
        """The words of one batch; clears the plan for the next."""
        self.words, self.seconds = [], 0.0
        actions = [self.quick_click, self.quick_click, self.quick_click, self.multi_click,
                   self.multi_click, self.xdotool_click, self.drag, self.chord, self.overlap,
                   self.key_in_hold, self.moves, self.wheel, self.burst]
        while self.seconds < BATCH_SECONDS:
            action = self.random.choice(actions)
            self.actions[action.__name__] += 1
            action()
        return self.words

    def quick_click(self):
        """A click held 0 to 80 ms, with keys held around it (a shift-click, say), sometimes
        after a move."""
        if self.random.random() < 0.5:
            self.move()
        keys = self.random.choice(KEY_CHOICES)
        self.keys(keys, True)
        self.click(self.random.choice(CLICK_BUTTONS), self.random.randint(0, 80),
                   self.random.randint(0, 60))
        self.keys(keys, False)
        self.sleep(self.random.randint(0, 300))

    def multi_click(self):
        """Two or three clicks of a button 0 to 200 ms apart: double and triple clicks, or not
        quite when the double-click time runs out."""
        number = self.random.choice([1, 1, 3, 2])
        keys = self.random.choice(KEY_CHOICES)
        self.keys(keys, True)
        for _ in range(self.random.choice([2, 2, 3])):
            self.click(number, self.random.randint(0, 60), self.random.randint(0, 200))
        self.keys(keys, False)
        self.sleep(self.random.randint(0, 300))

    def xdotool_click(self):
        """xdotool's own click command, as other scenarios give it: once, or repeated with a
        delay, with Shift (or other keys) held around it."""
        keys = self.random.choice([("shift",), ("shift",), (), ("ctrl",), ("alt",)])
        self.keys(keys, True)
        number = self.random.choice([1, 1, 1, 3, 2])
        repeat = self.random.choice([1, 1, 2, 3])
        delay = self.random.randint(10, 150)
        self.words += ["click", "--repeat", repeat, "--delay", delay, number]
        self.seconds += repeat * delay / 1000
        self.keys(keys, False)
        self.sleep(self.random.randint(0, 300))

    def drag(self):
        """A button held over two to six moves."""
        number = self.random.choice(DRAG_BUTTONS)
        keys = self.random.choice(KEY_CHOICES)
        self.keys(keys, True)
        self.button(number, True)
        for _ in range(self.random.randint(2, 6)):
            self.sleep(self.random.randint(0, 40))
            self.move()
        self.sleep(self.random.randint(0, 40))
        self.button(number, False)
        self.keys(keys, False)
        self.sleep(self.random.randint(0, 200))

    def chord(self):
        """Left and right held together, moved, let go in either order: a chord's drag."""
        first, second = self.random.sample([1, 3], 2)
        self.button(first, True)
        self.sleep(self.random.randint(0, 50))
        self.button(second, True)
        for _ in range(self.random.randint(0, 3)):
            self.sleep(self.random.randint(0, 40))
            self.move()
        self.sleep(self.random.randint(0, 50))
        ups = self.random.sample([first, second], 2)
        self.button(ups[0], False)
        self.sleep(self.random.randint(0, 50))
        self.button(ups[1], False)
        self.sleep(self.random.randint(0, 200))

    def overlap(self):
        """Two buttons of any kind held at once, let go in either order."""
        first, second = self.random.sample([1, 2, 3, 8, 9], 2)
        self.button(first, True)
        self.sleep(self.random.randint(0, 40))
        self.button(second, True)
        self.sleep(self.random.randint(0, 40))
        for number in self.random.sample([first, second], 2):
            self.button(number, False)
            self.sleep(self.random.randint(0, 40))
        self.sleep(self.random.randint(0, 200))

    def key_in_hold(self):
        """A modifier key pressed or let go while a button is held."""
        number = self.random.choice([1, 3, 2])
        key = self.random.choice(KEYS)
        before = self.random.random() < 0.5
        if before:
            self.keys([key], True)
        self.button(number, True)
        self.sleep(self.random.randint(0, 60))
        self.keys([key], not before)
        self.sleep(self.random.randint(0, 60))
        self.button(number, False)
        if not before:
            self.keys([key], False)
        self.sleep(self.random.randint(0, 200))

    def moves(self):
        for _ in range(self.random.randint(1, 6)):
            self.move()
            self.sleep(self.random.randint(0, 50))

    def wheel(self):
        """Notches of the vertical wheel (buttons 4 and 5), read from the mouse device."""
        number = self.random.choice([4, 5])
        for _ in range(self.random.randint(1, 3)):
            self.click(number, 0, self.random.randint(0, 30))
        self.sleep(self.random.randint(0, 200))

    def burst(self):
        """Three to eight clicks as fast as xdotool makes them."""
        number = self.random.choice([1, 1, 3, 2, 8])
        for _ in range(self.random.randint(3, 8)):
            self.click(number, 0, 0)
        self.sleep(self.random.randint(50, 300))


def run_tool(t, tool, what, extra_buttons):
    """{poll: [Event]} and {poll: line} of the host's recording as `tool` prints it, key
    changes left out."""
    polls, lines = collections.defaultdict(list), {}
    for item in tool_items(t, tool, what, t.record, extra_buttons, timeout=300):
        if "code" in item:
            polls[item["poll"]].append(item_event(item))
            lines[item["poll"]] = item["line"]
    return polls, lines


def live_by_poll(host, first=0):
    """{poll: [Event]} of the live host, from its poll marks (those from the `first`-th)."""
    polls = {}
    before = host.polls[first - 1].events if first else 0
    for mark in host.polls[first:]:
        if mark.events > before:
            polls[mark.poll] = host.events[before:mark.events]
        before = mark.events
    check_equal(len(host.events), before, "events after the host's last poll mark")
    return polls


def describe(events):
    """Events in short: NAME(x,y) or NAME:delta, then the modifier bits."""
    def value(e):
        if e.code in DELTA_CODES:
            return f":{e.value}"
        return f"({signed_word(e.value, 0)},{signed_word(e.value, 16)})"

    return " ".join(f"{EVENT_NAMES.get(e.code, e.code)}{value(e)}/{e.modifiers:#x}"
                    for e in events) or "(none)"


def messages_before(host, poll):
    """The messages the window received between the poll mark before `poll` and its own."""
    marks = host.polls
    index = next((i for i, mark in enumerate(marks) if mark.poll == poll), None)
    if index is None:
        return []
    start = marks[index - 1].messages if index else 0
    return host.messages[start:marks[index].messages]


def differences(live, replayed, modelled):
    """The polls where the three disagree, in order: (poll, live, replayed, modelled)."""
    polls = sorted(set(live) | set(replayed) | set(modelled))
    return [(p, live.get(p, []), replayed.get(p, []), modelled.get(p, [])) for p in polls
            if not live.get(p, []) == replayed.get(p, []) == modelled.get(p, [])]


def duplicated_releases(live):
    """Every button event that repeats the state the host was last told, in the live order:
    (poll, event, 'release' or 'press', identical to the event just before it)."""
    state = {button: False for button in BUTTON_CODES}
    found, previous = [], None
    for poll in sorted(live):
        for event in live[poll]:
            for button, (down, up) in BUTTON_CODES.items():
                if event.code in (down, up):
                    pressed = event.code == down
                    if state[button] == pressed:
                        found.append((poll, event, "press" if pressed else "release",
                                      event == previous))
                    state[button] = pressed
            previous = event
    return found


def report_difference(t, first, lines, count):
    poll, live, replayed, modelled = first
    messages = " ".join(f"{m.name}@{m.time}" for m in messages_before(t.host, poll))
    return (f"{count} polls differ; the first, poll {poll} (line {lines.get(poll)} of "
            f"{t.record}), after the messages [{messages}]:\n"
            f"  live     {describe(live)}\n  replayed {describe(replayed)}\n"
            f"  model    {describe(modelled)}")


def live_run(t, extra_buttons):
    """Random input for t.live_seconds, then the live, replayed and modelled events compared."""
    figures_path = os.path.join(t.log_dir, "figures.json")
    if os.path.exists(figures_path):
        os.remove(figures_path)  # an earlier run's
    generator = random.Random(t.live_start)
    plan = InputPlan(generator)
    began = time.monotonic()
    while time.monotonic() - began < t.live_seconds:
        words = plan.batch()
        t.desktop.run(["xdotool", *map(str, words)], 30)
        t.host.sync()  # collects what the host printed meanwhile; fails if it has gone
    seconds = time.monotonic() - began
    quiet_point(t.host)
    # A slow host's last poll may have come before the last keys went up.
    t.wait_held(0, "every button and key up at the end")
    dropped = t.host.request("dropped")
    t.host.stop()
    live = live_by_poll(t.host)
    replayed, lines = run_tool(t, t.replay_tool, "zorreplay", extra_buttons)
    modelled, model_lines = run_tool(t, t.model_tool, "zorfeedmodel", extra_buttons)
    lines = {**model_lines, **lines}
    differing = differences(live, replayed, modelled)
    duplicates = duplicated_releases(live)
    pairs = zip(t.host.messages, t.host.messages[1:])
    figures = {
        "name": t.title, "start": t.live_start, "seconds": round(seconds, 1),
        "clicks": sum(m.name in PRESS_MESSAGES for m in t.host.messages),
        "hwheel_turns": sum(m.name == "mousehwheel" for m in t.host.messages),
        "actions": dict(plan.actions), "polls": session_polls(t.record)[0],
        "events": sum(map(len, live.values())), "polls_with_events": len(live),
        "differences": len(differing), "dropped": int(dropped[0]),
        "duplicated_releases": sum(kind == "release" for _, _, kind, _ in duplicates),
        "identical_consecutive_releases": sum(kind == "release" and same
                                              for _, _, kind, same in duplicates),
        "duplicated_presses": sum(kind == "press" for _, _, kind, _ in duplicates),
        # Wine's side: a button message the window received twice in a row, the manager
        # ignoring the second.
        "repeated_messages": sum(a == b and a.name in RELEASE_MESSAGES | PRESS_MESSAGES
                                 for a, b in pairs),
    }
    with open(figures_path, "w") as out:
        json.dump(figures, out)
    with open(os.path.join(t.log_dir, "differences.txt"), "w") as out:
        for poll, a, b, c in differing:
            out.write(f"poll {poll} line {lines.get(poll)}\n  live     {describe(a)}\n"
                      f"  replayed {describe(b)}\n  model    {describe(c)}\n")
    print(f"  {seconds:.0f} s of input from start value {t.live_start}: {figures['clicks']} "
          f"clicks, {figures['hwheel_turns']} horizontal turns, {figures['events']} events "
          f"over {len(live)} of {figures['polls']} polls compared live, replayed and "
          f"modelled: {len(differing)} differences, {figures['duplicated_releases']} "
          f"duplicated releases, {figures['dropped']} transitions dropped, "
          f"{figures['repeated_messages']} button messages repeated", flush=True)
    check(not duplicates, "buttons reported twice in the same state: " + "; ".join(
        f"poll {poll}: {describe([event])} a second {kind}" + (" (identical)" if same else "")
        for poll, event, kind, same in duplicates[:5]))
    check(not differing, report_difference(t, differing[0], lines, len(differing))
          if differing else "")
    check_equal(dropped, ["0"], "transitions the manager dropped")


def totals(log_dirs):
    """One line summing the figures of the long scenarios whose logs are in `log_dirs`."""
    runs = []
    for log_dir in log_dirs:
        try:
            with open(os.path.join(log_dir, "figures.json")) as figures:
                runs.append(json.load(figures))
        except (OSError, ValueError):
            pass  # a run that failed before its comparison
    total = collections.Counter()
    for run in runs:
        total.update({key: value for key, value in run.items() if isinstance(value, (int, float))
                      and key != "start"})
    return (f"live runs: {len(runs)} compared of {len(log_dirs)}, {total['seconds'] / 60:.1f} "
            f"minutes of input, {total['clicks']} clicks, {total['hwheel_turns']} horizontal "
            f"turns, {total['events']} events over {total['polls_with_events']} polls compared: "
            f"{total['differences']} differences, {total['duplicated_releases']} duplicated "
            f"releases ({total['identical_consecutive_releases']} identical consecutive), "
            f"{total['duplicated_presses']} duplicated presses, {total['dropped']} transitions "
            f"dropped, {total['repeated_messages']} button messages repeated")


def live_options(poll_ms, extra):
    return ("--messages", 1, "--poll-ms", poll_ms, "--poll-marks", 1, "--extra-buttons", int(extra))


RECORDED.add("fed_live_run_quick")


@host_options(*live_options(50, True))
@scenario
def fed_live_run_quick(t):
    """The long live run in short: 12 s of its random input (from a fixed start value) to a
    host polling every 50 ms with the extra buttons, recorded; every poll's events the same
    live, replayed and modelled, and no button released twice."""
    t.live_seconds, t.live_start = 12, 25
    live_run(t, extra_buttons=True)


def register():
    for poll_ms, extra in LIVE_RUNS:
        name = f"live_run_{poll_ms}ms" + ("_extra_buttons" if extra else "")
        LONG_SCENARIOS[name] = lambda t, extra=extra: live_run(t, extra)
        RECORDED.add(name)
        HOST_OPTIONS[name] = live_options(poll_ms, extra)


register()
