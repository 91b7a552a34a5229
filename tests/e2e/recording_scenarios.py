"""Recordings made in the message-fed mode that replay poll by poll: with messages reaching the
window between DealMouse and Record, with clicks waiting when the recording opens, and across
the end and restart of the mode, the extra buttons included. Each poll's events must be the
same live, replayed by zorreplay and run through the model of the mode (as in live_run.py)."""

from live_run import differences, live_by_poll, report_difference, run_tool
from next_poll import Click, quiet_point, xdotool_words
from next_poll_scenarios import fed, random_clicks
from scenarios import RECORDED, host_options, scenario
from trial import HWHEEL, LUP, RUP, X1DOWN, X2DOWN, check, check_equal


def compare_polls(t, extra_buttons, first=0):
    """Every poll's events, from the `first`-th poll mark, the same live, replayed and
    modelled."""
    live = live_by_poll(t.host, first)
    replayed, lines = run_tool(t, t.replay_tool, "zorreplay", extra_buttons)
    modelled, _ = run_tool(t, t.model_tool, "zorfeedmodel", extra_buttons)
    differing = differences(live, replayed, modelled)
    check(not differing, report_difference(t, differing[0], lines, len(differing))
          if differing else "")
    print(f"  {sum(map(len, live.values()))} events over {len(live)} polls, the same live, "
          f"replayed and modelled", flush=True)
    return live


def codes(live, code):
    return sum(event.code == code for events in live.values() for event in events)


def click(t, *clicks):
    """Makes the clicks (one xdotool command) and waits for the last release's event."""
    start = len(t.host.events)
    t.desktop.xdotool(*xdotool_words(clicks))
    ups = {"left": LUP, "right": RUP}
    t.host.wait_events(lambda events: any(e.code == ups[clicks[-1].button] for e in events),
                       f"the release of the {clicks[-1].button} button", start)


RECORDED.add("fed_record_between")


@host_options(*fed(50, "--between-ms", 35))
@scenario
def fed_record_between(t):
    """A host that handles its window's messages for 35 ms between DealMouse and Record, at
    50 ms polls: the clicks that reach the window then replay with the poll that delivered
    them, not the one before."""
    t.desktop.xdotool(*xdotool_words(random_clicks(50, 16)))
    quiet_point(t.host)
    between = int(t.host.request("between")[0])
    check(between > 0, "no message reached the window between DealMouse and Record")
    t.host.stop()
    compare_polls(t, extra_buttons=False)


RECORDED.add("fed_record_waiting_at_open")


@host_options(*fed(50))
@scenario
def fed_record_waiting_at_open(t):
    """Clicks that wait in the keyboard manager when the recording opens (the host stopped
    polling) are recorded with the first poll, which delivers them. They are away from where
    the device last saw the pointer, as the replay's device starts at (0, 0): both then move
    to them."""
    quiet_point(t.host)
    t.host.request("pause")
    start = len(t.host.messages)
    clicks = [Click("left", (), 20, 40), Click("right", (), 20, 40)]
    t.desktop.xdotool("mousemove", 250, 200, *xdotool_words(clicks))
    t.host.wait_messages(lambda names: "rbuttonup" in names, "the clicks' messages", start)
    check_equal(t.host.request("reopen"), ["1"], "the recording opened again")
    first = len(t.host.polls)
    t.host.request("resume")
    quiet_point(t.host)
    t.host.stop()
    live = compare_polls(t, extra_buttons=False, first=first)
    check_equal(codes(live, LUP) + codes(live, RUP), 2, "both clicks recorded")


RECORDED.add("fed_record_modes")


@host_options(*fed(50, "--extra-buttons", 1, "--between-ms", 20))
@scenario
def fed_record_modes(t):
    """The mode ended and started again, three times: first without the extra buttons, then
    with them asked for again in the mode, then asked for again before it starts. Each mode
    is recorded with its setting and replays poll by poll with zorreplay --extra-buttons."""
    extra = [Click("x1", (), 20, 30), Click("hright", (), 10, 30), Click("x2", (), 20, 30)]
    left = Click("left", (), 20, 60)
    click(t, *extra, left)
    t.host.request("endmode")
    click(t, *extra, left)  # a new mode, without the extra buttons
    check_equal(t.host.request("extrabuttons 1"), ["1"], "the extra buttons asked for")
    click(t, *extra, left)
    t.host.request("endmode")
    check_equal(t.host.request("extrabuttons 1"), ["1"], "the extra buttons asked for")
    click(t, *extra, left)
    quiet_point(t.host)
    t.host.stop()
    live = compare_polls(t, extra_buttons=True)
    check_equal([codes(live, code) for code in (X1DOWN, X2DOWN, HWHEEL)], [3, 3, 3],
                "the extra buttons of three modes of four")
