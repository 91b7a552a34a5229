"""Session files replayed into an Input: the tour gives what zorreplay prints for it
(examples/tour.expected), and a file that is not well formed says why."""

import os

import pytest

from zordll import EventCode, Input, Modifier, sim
from conftest import EXAMPLES, SOURCE

# The modifiers as zorreplay names them, keys first.
NAMES = [(Modifier.SHIFT, "shift"), (Modifier.CONTROL, "ctrl"), (Modifier.ALT, "alt"),
         (Modifier.LBUTTON, "lbutton"), (Modifier.RBUTTON, "rbutton"),
         (Modifier.MBUTTON, "mbutton")]
DELTAS = (EventCode.DRAGX, EventCode.DRAGY, EventCode.WHEEL, EventCode.HWHEEL)


def event_line(tick, event):
    """An event as zorreplay's text output has it."""
    value = (f"{event.value:+d}" if event.value else "0") if event.code in DELTAS else \
        f"({event.x}, {event.y})"
    line = f"{tick:10d}  {'IM_' + event.code.name:<16}  {value}"
    names = " ".join(name for bit, name in NAMES if bit in event.modifiers)
    return f"{line:<48}{names}" if names else line


def key_lines(tick, before, after):
    """The scan codes whose down bit changed, as zorreplay's text output has them."""
    for code in range(256):
        down = after[code] & 0x80
        if down != before[code] & 0x80:
            name = sim.key_name(code)
            yield (f"{tick:10d}  {'key down' if down else 'key up':<16}  0x{code:02X}" +
                   (f" {name}" if name else ""))


def test_the_tour_replays_to_its_expected_output(desktop):
    lines = []
    with sim.Replay(os.path.join(EXAMPLES, "tour.session")) as replay:
        with Input(replay.window, sim.instance()) as keys_and_mouse:
            sim.forward_messages(keys_and_mouse)
            keys = bytes(256)
            for events in replay.steps(keys_and_mouse):
                tick, now = replay.poll.tick, keys_and_mouse.key_states()
                lines += key_lines(tick, keys, now)
                lines += [event_line(tick, event) for event in events]
                keys = now
            assert replay.poll.poll == 44 and replay.step(keys_and_mouse) is None
    with open(os.path.join(EXAMPLES, "tour.expected"), encoding="utf-8") as expected:
        assert lines == expected.read().splitlines()


def test_a_session_that_is_not_well_formed_says_why(desktop, tmp_path):
    path = tmp_path / "typo.session"
    path.write_text("cursor 10 10\npoll\ncursor ten 10\npoll\nwheel\n")
    with pytest.raises(sim.SessionError) as failure:
        sim.Replay(path)
    assert failure.value.problems == [
        f"{path}:3: expected an integer from -2147483648 to 2147483647 for X, got 'ten'",
        f"{path}:5: expected wheel DELTA"]
    assert failure.value.result == -13 and str(path) in str(failure.value)


def test_scan_codes_have_their_names():
    assert [sim.key_name(code) for code in (0x39, 0x2A, 0x00)] == ["space", "lshift", None]


def test_the_readmes_example_replays_the_tour(desktop, capsys, monkeypatch):
    readme = os.path.join(SOURCE, "README.md")
    if not os.path.exists(readme):
        pytest.skip("not in a source tree: the README's example is the repository's")
    with open(readme, encoding="utf-8") as text:
        example = text.read().split("```python\n", 1)[1].split("```", 1)[0]
    monkeypatch.chdir(SOURCE)
    exec(compile(example, readme, "exec"), {})
    sim.set_window_procedure(None)
    printed = capsys.readouterr().out.splitlines()
    assert len(printed) == 44, "a line a poll"
    assert any("('LBUTTONDOWN', 620, 360)" in line for line in printed)
