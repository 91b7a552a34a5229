"""The simulated desktop driven from Python: events with named codes and modifiers, the window's
messages through the window procedure, and a recording to a path with non-ASCII characters."""

import os

import pytest

from zordll import Button, Event, EventCode, Input, Modifier, Result, ZORDllError, sim


def packed(x, y):
    return (y & 0xFFFF) << 16 | (x & 0xFFFF)


def test_a_scripted_click_with_shift(desktop):
    with Input(sim.create_window(), sim.instance(), precision=2) as keys_and_mouse:
        sim.set_cursor_pos(-300, 200)
        sim.set_virtual_key(sim.VK_SHIFT, 0x80)
        sim.set_virtual_key(sim.VK_LBUTTON, 0x80)
        down = keys_and_mouse.poll()
        sim.advance_ticks(40)
        sim.set_virtual_key(sim.VK_LBUTTON, 0)
        up = keys_and_mouse.poll()
        assert keys_and_mouse.cursor == (-300, 200)
    assert down == [Event(EventCode.LBUTTONDOWN, packed(-300, 200),
                          Modifier.SHIFT | Modifier.LBUTTON, -300, 200),
                    Event(EventCode.MOUSEMOVE, packed(-300, 200),
                          Modifier.SHIFT | Modifier.LBUTTON, -300, 200)]
    assert up == [Event(EventCode.LBUTTONUP, packed(-300, 200), Modifier.SHIFT, -300, 200)]
    assert Modifier.SHIFT in up[0].modifiers and up[0].code.name == "LBUTTONUP"


def test_a_poll_of_more_events_than_a_chunk_takes_them_all(desktop):
    window = sim.create_window()
    with Input(window, sim.instance()) as keys_and_mouse:
        sim.forward_messages(keys_and_mouse)
        for i in range(100):  # 200 transitions, each a press or a release and a move
            sim.send_message(window, sim.WM_LBUTTONDOWN, 0, packed(i, i), 1000 + 4 * i, i, i)
            sim.send_message(window, sim.WM_LBUTTONUP, 0, packed(i, i), 1002 + 4 * i, i, i)
        assert keys_and_mouse.waiting_transitions == 200
        events = keys_and_mouse.poll()
        assert keys_and_mouse.waiting_events == 0
    downs = [(event.x, event.y) for event in events if event.code == EventCode.LBUTTONDOWN]
    assert downs == [(i, i) for i in range(100)]
    assert len(events) > 64


def test_the_window_procedure_sees_the_messages_and_the_capture(desktop):
    window = sim.create_window()
    sim.set_client_origin(window, 100, 50)
    seen = []
    with Input(window, sim.instance(), extra_buttons=True) as keys_and_mouse:
        def procedure(w, message, wparam, lparam):
            seen.append(message)
            keys_and_mouse.window_message(w, message, wparam, lparam)
        sim.set_window_procedure(procedure)
        sim.send_message(window, sim.WM_XBUTTONDOWN, 1 << 16, packed(5, 6), 700, 105, 56)
        transition = keys_and_mouse.peek_transition()
        sim.send_message(window, sim.WM_XBUTTONUP, 1 << 16, packed(5, 6), 710, 105, 56)
        assert keys_and_mouse.message_mode and keys_and_mouse.waiting_transitions == 2
        events = keys_and_mouse.poll()
        assert keys_and_mouse.next_transition() is None
    assert seen == [sim.WM_XBUTTONDOWN, sim.WM_XBUTTONUP, sim.WM_CAPTURECHANGED]
    assert transition.pressed == Button.X1 and (transition.x, transition.y, transition.time) == (
        105, 56, 700)
    assert [e.code for e in events if e.code != EventCode.MOUSEMOVE] == [
        EventCode.XBUTTON1DOWN, EventCode.XBUTTON1UP]


def test_a_tap_between_two_polls_gives_its_key_events_its_character_and_a_sticky_read(desktop):
    window = sim.create_window()
    with Input(window, sim.instance()) as keys_and_mouse:
        keys_and_mouse.key_events = keys_and_mouse.sticky_keys = keys_and_mouse.text_input = True
        sim.forward_messages(keys_and_mouse)
        keys_and_mouse.read_keyboard()
        sim.send_message(window, sim.WM_KEYDOWN, ord("A"), sim.key_lparam(0x1E, True), 900, 0, 0)
        sim.send_message(window, sim.WM_CHAR, ord("a"), sim.key_lparam(0x1E, True), 900, 0, 0)
        sim.send_message(window, sim.WM_KEYUP, ord("A"), sim.key_lparam(0x1E, False), 940, 0, 0)
        keys_and_mouse.read_keyboard()
        tapped = keys_and_mouse.key_down(0x1E)
        events = [e for e in keys_and_mouse.poll() if e.code != EventCode.MOUSEMOVE]
        keys_and_mouse.read_keyboard()
        assert (keys_and_mouse.key_events, keys_and_mouse.sticky_keys,
                keys_and_mouse.text_input) == (True, True, True)
        assert tapped and not keys_and_mouse.key_down(0x1E)
        assert keys_and_mouse.dropped_key_events == 0
    assert [(e.code, e.value) for e in events] == [(EventCode.KEYDOWN, ord("A") << 8 | 0x1E),
                                                   (EventCode.CHAR, ord("a")),
                                                   (EventCode.KEYUP, ord("A") << 8 | 0x1E)]


def test_a_poll_made_from_the_messages_takes_their_cursor_and_wheel(desktop):
    window = sim.create_window()
    sim.set_client_origin(window, 100, 50)
    with Input(window, sim.instance()) as keys_and_mouse:
        sim.forward_messages(keys_and_mouse)
        keys_and_mouse.frame_from_messages = True
        sim.send_message(window, sim.WM_MOUSEMOVE, 0, packed(10, 20), 900, 110, 70)
        keys_and_mouse.poll()  # the first poll after the setting is made as without it
        sim.send_message(window, sim.WM_MOUSEMOVE, 0, packed(30, 40), 950, 130, 90)
        sim.send_message(window, sim.WM_MOUSEWHEEL, (-120 & 0xFFFF) << 16, packed(130, 90), 960,
                         130, 90)
        events = keys_and_mouse.poll()
        assert keys_and_mouse.frame_from_messages
        assert keys_and_mouse.cursor == (130, 90)  # the simulation's own cursor is at (0, 0)
    assert [(e.code, e.value) for e in events if e.code == EventCode.WHEEL] == [
        (EventCode.WHEEL, -120)]


def test_a_reset_waits_for_the_devices(desktop):
    with Input(sim.create_window(), sim.instance()):
        with pytest.raises(ZORDllError) as failure:
            sim.reset()
        assert failure.value.result == Result.ERROR_DEVICES_OPEN
        assert "release every handle" in failure.value.text
    sim.reset()


def test_a_recording_to_a_utf8_name_replays_to_the_same_events(desktop, tmp_path):
    path = tmp_path / "caf\u00e9 \u2713.session"
    live = []
    with Input(sim.create_window(), sim.instance(), precision=2) as keys_and_mouse:
        keys_and_mouse.record_open(path)
        assert keys_and_mouse.recording
        for x, left in [(10, 0x80), (20, 0), (40, 0x80), (45, 0), (90, 0)]:
            sim.advance_ticks(100)
            sim.set_cursor_pos(x, 2 * x)
            sim.set_virtual_key(sim.VK_LBUTTON, left)
            keys_and_mouse.read_keyboard()
            live.append(keys_and_mouse.poll())
            keys_and_mouse.record_poll()
        assert keys_and_mouse.record_counts() == (5, sum(len(poll) for poll in live))
        keys_and_mouse.record_close()
    assert os.listdir(tmp_path) == [path.name]
    with sim.Replay(path) as replay:
        with Input(replay.window, sim.instance(), precision=2) as keys_and_mouse:
            assert list(replay.steps(keys_and_mouse)) == live
