#!/usr/bin/env python3
"""Replays a session file through the Python binding on the simulated platform, as a host's test
would, and prints every left click the host receives, with the tick of its poll:

  PYTHONPATH=DIR/share/ZORDll/python python3 clicks.py SESSION-FILE

DIR is the unpacked Linux archive (or bindings/python of the source tree, with ZORDLL_LIBRARY
naming the library)."""

import sys

from zordll import EventCode, Input, Modifier, sim


def main(path):
    with sim.Replay(path) as replay, Input(replay.window, sim.instance()) as keys_and_mouse:
        sim.forward_messages(keys_and_mouse)  # the window's messages, as a window procedure
        for events in replay.steps(keys_and_mouse):
            for event in events:
                if event.code == EventCode.LBUTTONDOWN:
                    shift = " with shift" if Modifier.SHIFT in event.modifiers else ""
                    print(f"{replay.poll.tick:6d}  click at ({event.x}, {event.y}){shift}")
        sim.set_window_procedure(None)


if __name__ == "__main__":
    main(sys.argv[1])
