"""Scenarios of polls made from the window's messages (CKBManager::SetFrameFromMessages, the
test host's --frame-from-messages 1): the cursor, the wheel and the key state taken from what
the window was told. The same xdotool input to a host in the message-fed mode and to one that
also makes its polls from the messages gives the same events; and a recording of such polls
replays poll by poll."""

import time

from host import Event
from live_run import live_options, live_run
from scenarios import RECORDED, host_options, scenario
from trial import L, LDOWN, LUP, MOUSEMOVE, SHIFT, WHEEL, check, check_equal, packed

FED = ("--messages", 1)
FRAME = ("--frame-from-messages", 1)

# Places inside the host's client area (100, 100, 400 x 300) and outside it; the other window
# "steal" opens has its client area at (620, 460, 200 x 150).
INSIDE = [(150, 130), (420, 330), (260, 200)]
OUTSIDE = (800, 650)
OVER_OTHER = (700, 530)


def wheel_turn(t, button):
    """A notch of the wheel (xdotool's button 4 up, 5 down), once its event has come."""
    start = t.mark()
    t.desktop.xdotool("click", button)
    t.host.wait_events(lambda events: any(e.code == WHEEL for e in events),
                       f"the wheel's event for button {button}", start)


def same_input(t):
    """Moves in and out of the window, with and without the left button held, wheel turns, a
    shift-click, the focus gone to another window and back; the events from the first move
    on, once the last has come."""
    start = t.mark()
    for x, y in INSIDE:
        t.move(x, y)
    t.move(*OUTSIDE)  # out of the window: told by WM_MOUSELEAVE, which Wine sends late
    t.move(300, 250)
    t.press("left")
    t.move(350, 300)
    t.move(*OUTSIDE)  # out with the button held: the window has the capture
    t.release("left")
    t.move(320, 260)
    for button in (4, 5, 5):
        wheel_turn(t, button)
    t.wait_past_double_click("left")  # whatever the wheel took, a click of its own
    t.hold_keys("shift")
    t.wait_held(SHIFT, "shift held")
    t.click("left")
    t.lift_keys("shift")
    t.wait_held(0, "shift up")
    check_equal(t.host.request("steal"), ["1"], "the other window in the foreground")
    t.move(*OVER_OTHER)
    check_equal(t.host.request("back"), ["1"], "the host's window in the foreground again")
    t.move(250, 220)
    time.sleep(0.2)
    t.host.sync()
    return t.host.events[start:]


@host_options(*FED)
@scenario
def frame_same_as_fed(t):
    """The same input to a host in the message-fed mode and then to one that makes its polls
    from the window's messages: the same events, one for one (moves out of the window come to
    the second when Wine tells the window the cursor left, up to 400 ms later)."""
    fed = same_input(t)
    first = t.host.transcript
    t.host.stop()
    t.host_options += list(FRAME)
    t.host = t._new_host("host-stderr-frame.log")
    t.start()
    t.host.transcript = first + ["(the host started again, --frame-from-messages 1)"] + \
        t.host.transcript
    framed = same_input(t)
    check_equal(framed, fed, "the events of polls made from the messages")
    for event in [Event(MOUSEMOVE, packed(*OUTSIDE), 0), Event(MOUSEMOVE, packed(*OUTSIDE), L),
                  Event(LUP, packed(*OUTSIDE), 0), Event(WHEEL, 120, 0), Event(WHEEL, -120, 0),
                  Event(LDOWN, packed(320, 260), L | SHIFT),
                  Event(MOUSEMOVE, packed(*OVER_OTHER), 0)]:
        check(event in fed, f"{event} among the events")
    print(f"  {len(fed)} events, the same with and without polls made from the messages",
          flush=True)


RECORDED.add("frame_live_run_quick")


@host_options(*live_options(50, True), *FRAME)
@scenario
def frame_live_run_quick(t):
    """The long live run's random input for 8 s (from a fixed start value), to a host that
    makes its polls from the window's messages, polling every 50 ms with the extra buttons,
    recorded: every poll's events the same live, replayed and modelled, and no button released
    twice."""
    t.live_seconds, t.live_start = 8, 27
    live_run(t, extra_buttons=True)
