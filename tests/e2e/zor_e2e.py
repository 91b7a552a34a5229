#!/usr/bin/env python3
"""End-to-end tests of the input module: zor_testhost under Wine on a headless X server,
driven with xdotool.

  zor_e2e.py --host zor_testhost.exe --bits 64 --prefix DIR --logs DIR prepare
  zor_e2e.py --host zor_testhost.exe --bits 64 --prefix DIR --logs DIR SCENARIO... | all
  zor_e2e.py --host ... --replay ZORREPLAY --model ZORFEEDMODEL --minutes M [--start N] \
      LONG-SCENARIO... | long
  zor_e2e.py --list | --list-long

"prepare" brings the desktop up once, creating the Wine prefix when it is missing. Each
scenario runs in a fresh host; the desktop is shared by the scenarios of one invocation.
The long scenarios (live_run.py: random input for minutes, compared live, replayed and
modelled) are not among "all": they share --minutes of input, each drawing it from a start
value of its own, --start and up (by default one taken from the clock, printed).
ZORDLL_E2E_WINEPREFIX, when set, overrides --prefix. Exit status: 0 when every scenario
passed, 1 otherwise, 2 for a usage error.
"""

import argparse
import contextlib
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import Desktop, SetupError, missing_tools, tail  # noqa: E402
from host import HostError  # noqa: E402
from scenarios import HOST_OPTIONS, LAYOUTS, RECORDED, SCENARIOS  # noqa: E402
import frame_scenarios  # noqa: E402,F401  (registers its scenarios)
import key_scenarios  # noqa: E402,F401  (registers its scenarios)
import message_scenarios  # noqa: E402,F401  (registers its scenarios)
import next_poll_scenarios  # noqa: E402,F401  (registers its scenarios)
import recording_scenarios  # noqa: E402,F401  (registers its scenarios)
from live_run import LONG_SCENARIOS, totals  # noqa: E402
from trial import Failure, Trial  # noqa: E402

SETUP_LIMIT = 240.0  # seconds; creating a prefix takes about 12
SCENARIO_LIMIT = 60.0  # seconds, start-up of the host included
LONG_MARGIN = 300.0  # seconds a long scenario may take besides its input: start-up, checks


class TimeLimit(Exception):
    """A step ran past its time limit."""


@contextlib.contextmanager
def time_limit(seconds, what):
    def expire(signum, frame):
        raise TimeLimit(f"{what} took more than {seconds:.0f} s")

    previous = signal.signal(signal.SIGALRM, expire)
    signal.setitimer(signal.ITIMER_REAL, seconds)
    try:
        yield
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)


def exit_on_signal(signum, frame):
    """Turns termination into an exception, so every finally clause stops what it started."""
    raise SystemExit(128 + signum)


def write_transcript(trial, log_dir):
    with open(os.path.join(log_dir, "transcript.txt"), "w") as out:
        out.write("\n".join(trial.host.transcript) + "\n")


def run_scenario(desktop, args, name):
    """Runs one scenario in a host of its own; True when it passed."""
    log_dir = os.path.join(args.logs, f"win{args.bits}-{name}")
    os.makedirs(log_dir, exist_ok=True)
    record = os.path.join(log_dir, "recorded.session") if name in RECORDED else None
    options = list(HOST_OPTIONS.get(name, ()))
    limit, run = SCENARIO_LIMIT, SCENARIOS.get(name)
    if name in LONG_SCENARIOS:
        limit, run = args.live_seconds + LONG_MARGIN, LONG_SCENARIOS[name]
        options += ["--timeout", int(limit) + 60]
    trial = Trial(desktop, args.host, args.bits, name, log_dir, record, args.replay, options)
    trial.recorder_tool = args.recorder
    trial.model_tool = args.model
    trial.live_seconds = args.live_seconds
    trial.live_start = args.live_starts.get(name)
    started = time.monotonic()
    try:
        with time_limit(limit, name):
            trial.start()
            run(trial)
        print(f"PASS win{args.bits} {name} ({time.monotonic() - started:.1f} s)", flush=True)
        return True
    except (Failure, HostError, SetupError, TimeLimit) as problem:
        print(f"FAIL win{args.bits} {name} ({time.monotonic() - started:.1f} s): {problem}")
        print("  last host lines:\n    " + "\n    ".join(trial.host.transcript[-25:]))
        print("  host stderr:\n    " + "\n    ".join(tail(trial.host.log_path, 10)))
        print(f"  logs: {log_dir}", flush=True)
        return False
    finally:
        trial.stop()
        write_transcript(trial, log_dir)


def run_on_server(desktop, args, name):
    """Runs a scenario, and once more on a new desktop when the wineserver ended under it:
    every Wine process then ends at once, whatever it was doing."""
    if run_scenario(desktop, args, name):
        return True
    lost = desktop.server_lost(1.0)  # the server may end just after the host it ended
    if not lost:
        return False
    print(f"RETRY win{args.bits} {name}: {lost}", flush=True)
    desktop.stop()
    with time_limit(SETUP_LIMIT, "desktop start-up"):
        desktop.start()
    return run_scenario(desktop, args, name)


def run_on_desktop(args, names, layout=None):
    """Runs the scenarios on a desktop of their own, with its keyboard layout; the results."""
    desktop = Desktop(os.environ.get("ZORDLL_E2E_WINEPREFIX") or args.prefix, args.logs, layout)
    started = time.monotonic()
    try:
        with time_limit(SETUP_LIMIT, "desktop start-up"):
            desktop.start()
        print(f"desktop up on {desktop.display}, prefix {desktop.prefix}"
              f"{', layout ' + layout if layout else ''} ({time.monotonic() - started:.1f} s)",
              flush=True)
        if not names:
            print("prefix ready")
        return [run_on_server(desktop, args, name) for name in names]
    finally:
        desktop.stop()


def run(args, names):
    started = time.monotonic()
    # A layout is set before the desktop's wineserver starts, which reads it once: a scenario
    # of another layout has a desktop of its own.
    layouts = sorted({LAYOUTS[name] for name in names if name in LAYOUTS})
    default = [name for name in names if name not in LAYOUTS]
    try:
        passed = run_on_desktop(args, default) if default or not names else []
        for layout in layouts:
            passed += run_on_desktop(args, [name for name in names
                                            if LAYOUTS.get(name) == layout], layout)
        if not names:
            return 0
    except (SetupError, TimeLimit, OSError) as problem:
        print(f"FAIL win{args.bits} desktop: {problem} (logs: {args.logs})")
        return 1
    long_logs = [os.path.join(args.logs, f"win{args.bits}-{name}") for name in names
                 if name in LONG_SCENARIOS]
    if long_logs:
        print(totals(long_logs))
    print(f"{sum(passed)} of {len(passed)} scenarios passed "
          f"({time.monotonic() - started:.1f} s)")
    return 0 if all(passed) else 1


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", help="zor_testhost.exe")
    parser.add_argument("--bits", type=int, choices=(32, 64))
    parser.add_argument("--prefix", help="Wine prefix, created when missing")
    parser.add_argument("--logs", help="directory for logs and host transcripts")
    parser.add_argument("--replay", help="zorreplay built for Linux, for record_replay")
    parser.add_argument("--recorder", help="zorrecord.exe, for zorrecord_tool")
    parser.add_argument("--model", help="zorfeedmodel built for Linux, for the long scenarios")
    parser.add_argument("--minutes", type=float, default=1.0,
                        help="minutes of input the long scenarios share (default 1)")
    parser.add_argument("--start", type=int, help="start value of the first long scenario's "
                        "input (default: from the clock)")
    parser.add_argument("--list", action="store_true", help="print the scenario names")
    parser.add_argument("--list-long", action="store_true", help="print the long scenarios")
    parser.add_argument("scenarios", nargs="*",
                        help="'prepare', 'all', 'long' or scenario names")
    args = parser.parse_args()
    listing = args.list or args.list_long
    if not listing and not (args.host and args.bits and args.logs and args.scenarios and
                            (args.prefix or os.environ.get("ZORDLL_E2E_WINEPREFIX"))):
        parser.error("--host, --bits, --prefix, --logs and a scenario are needed")
    return args, parser


def main():
    args, parser = parse_args()
    if args.list or args.list_long:
        print("\n".join(LONG_SCENARIOS if args.list_long else SCENARIOS))
        return 0
    names = {"all": list(SCENARIOS), "long": list(LONG_SCENARIOS)}.get(" ".join(args.scenarios),
                                                                       args.scenarios)
    if names == ["prepare"]:
        names = []
    unknown = [name for name in names if name not in SCENARIOS and name not in LONG_SCENARIOS]
    if unknown:
        parser.error(f"unknown scenarios: {' '.join(unknown)}")
    long_names = [name for name in names if name in LONG_SCENARIOS]
    start = args.start if args.start is not None else int(time.time()) % 1000000
    args.live_starts = {name: start + index for index, name in enumerate(long_names)}
    args.live_seconds = 60 * args.minutes / max(1, len(long_names))
    if long_names:
        print(f"long scenarios: {args.minutes:g} minutes of input in all, start values "
              f"{start} to {start + len(long_names) - 1}", flush=True)
    if not os.path.isfile(args.host):
        print(f"FAIL: no test host at {args.host}; build it first")
        return 1
    missing = missing_tools(args.bits)
    if missing:
        print("FAIL: cannot run the end-to-end tests\n  " + "\n  ".join(missing))
        return 1
    for signum in (signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, exit_on_signal)
    return run(args, names)


if __name__ == "__main__":
    sys.exit(main())
