"""Runs zordll_wine_bench under Wine on a headless X server, with the pointer at rest and with
xdotool moving it, in rounds of a run each, and prints each round's figures and a summary of
the rounds.

    wine_bench.py --exe EXE --bits 32|64 --prefix DIR --logs DIR [--build NAME]
                  [--iterations N] [--rounds N] [--cpu N] [--server-requests]

Each round runs the program's three parts: the default mode's frames, the message-fed mode's,
and the polls made from the window's messages against the plain message-fed and the raw
frame. --server-requests also counts the wineserver requests of each kind of frame, whole
and, for the module's, the raw, the message-fed and the frame made from the messages, inside
the frame alone, with the pointer at rest and moving.
"""

import argparse
import collections
import contextlib
import math
import os
import re
import statistics
import subprocess
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import WINE_LOADERS, Desktop, SetupError, missing_tools  # noqa: E402

# The pointer's path while it moves: a square inside the benchmark's window, whose client
# area is at (100, 100), 640 by 480.
PATH = [(300, 250), (340, 250), (340, 290), (300, 290)]
MOVES_PER_COMMAND = 500


class Mover:
    """Moves the pointer continuously, one xdotool command of many moves after another."""

    def __init__(self, desktop):
        self.desktop = desktop
        self.stopping = threading.Event()
        self.process = None
        self.thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        args = ["xdotool"]
        for i in range(MOVES_PER_COMMAND):
            x, y = PATH[i % len(PATH)]
            args += ["mousemove", str(x + i % 7), str(y + i % 5), "sleep", "0.002"]
        while not self.stopping.is_set():
            self.process = subprocess.Popen(args, env=self.desktop.env,
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.process.wait()

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        if self.process is not None:
            self.process.kill()
        self.thread.join()


def run_bench(desktop, args, options, timeout):
    command = [WINE_LOADERS[args.bits], args.exe, "--record", args.recording, *map(str, options)]
    if args.cpu is not None:
        command = ["taskset", "-c", str(args.cpu), *command]
    return desktop.run(command, timeout)


# The kinds of frame whose wineserver requests are counted: "fed4" is the message-fed frame
# with its four messages, "none" the loop's message pump alone.
FRAME_KINDS = ("module", "recorded", "raw", "fed4", "keys4", "none")
# The kinds whose requests are counted inside the frame alone (--mark-frames), with the pointer
# at rest and moving: the plain module frame, the raw one, the message-fed one with nothing
# waiting (fed) and the one made from the window's messages (frame).
MARKED_KINDS = ("module", "raw", "fed", "frame")
MARKED_FRAMES = 2000


@contextlib.contextmanager
def server_trace(desktop, args):
    """The server's trace (WINEDEBUG=+server, which the server writes to its log) for the runs
    inside; gives the log's path."""
    saved = desktop.env
    desktop.env = dict(saved, WINEDEBUG="+server")
    try:
        yield os.path.join(args.logs, "wineserver.log")
    finally:
        desktop.env = saved


def server_requests(desktop, args):
    """The wineserver requests of one frame of each kind, by request name, counted in the
    server's trace: two runs of different lengths, the difference divided by the difference
    of frames."""
    per_frame = {}
    with server_trace(desktop, args) as log:
        for kind in FRAME_KINDS:
            totals = []
            for frames in (1000, 3000):
                start = os.path.getsize(log)
                output = run_bench(desktop, args, ["--only", kind, frames], 300)
                totals.append(collections.Counter(requests_of(log, start, output)))
            names = set(totals[0]) | set(totals[1])
            per_frame[kind] = {name: (totals[1][name] - totals[0][name]) / 2000 for name in names}
    return per_frame


def requests_of(log, start, output):
    """The names of the requests of the run's thread (which its output names) in the trace
    after `start`: "TID: name( args )" lines, not the replies ("TID: name() = ...")."""
    thread = re.search(r"on thread ([0-9a-f]+)", output).group(1)
    request = re.compile(r"^" + thread + r": (\w+)\(")
    with open(log, "rb") as trace:
        trace.seek(start)
        for line in trace.read().decode(errors="replace").splitlines():
            match = request.match(line)
            if match and ") = " not in line:
                yield match.group(1)


def marked_requests(desktop, args, pointer):
    """The wineserver requests inside one frame of each of MARKED_KINDS, by request name: the
    requests of the program's thread between the two get_queue_status requests that
    --mark-frames puts around each frame, averaged over the frames."""
    per_frame = {}
    with server_trace(desktop, args) as log:
        for kind in MARKED_KINDS:
            desktop.xdotool("mousemove", *PATH[0])
            start = os.path.getsize(log)
            options = ["--only", kind, MARKED_FRAMES, "--mark-frames"]
            if pointer == "moving":
                with Mover(desktop):
                    output = run_bench(desktop, args, options, 600)
            else:
                output = run_bench(desktop, args, options, 600)
            per_frame[kind] = count_marked(requests_of(log, start, output))
    return per_frame


def count_marked(requests):
    """The requests between each pair of get_queue_status requests, by name, per pair."""
    counts, frames, inside = collections.Counter(), 0, False
    for name in requests:
        if name == "get_queue_status":
            frames += not inside
            inside = not inside
        elif inside:
            counts[name] += 1
    return {name: count / max(frames, 1) for name, count in counts.items()}


def print_marked(per_frame, pointer):
    for kind in MARKED_KINDS:
        requests = per_frame[kind]
        named = ", ".join(f"{name} {count:.2f}" for name, count in
                          sorted(requests.items(), key=lambda item: -item[1]) if count >= 0.01)
        print(f"wineserver requests inside a {kind} frame, pointer {pointer}: "
              f"{sum(requests.values()):.2f} ({named or 'none'})")


def print_requests(per_frame):
    for kind in FRAME_KINDS:
        requests = per_frame[kind]
        named = ", ".join(f"{name} {count:.2f}" for name, count in
                          sorted(requests.items(), key=lambda item: -item[1]) if abs(count) >= 0.01)
        print(f"wineserver requests per {kind} frame: {sum(requests.values()):.2f} ({named})")


RATIO = re.compile(r"^(\w+/\w+) +([0-9.]+) +95% interval ([0-9.]+)-([0-9.]+)", re.M)
OWN_RATIO = re.compile(r"^(\w+/\w+ by own cycles) ([0-9.]+)$", re.M)
CYCLES = re.compile(r"^((?:own )?\w+-\w+|own \w+|Record alone|(?:own )?message [\w-]+) +"
                    r"(-?[0-9]+) cycles .* = (-?[0-9.]+) ns", re.M)
TIME = re.compile(r"^(\w+) +([0-9.]+) +[0-9.]+ +[0-9.]+$", re.M)
# Where the program's reports of the message-fed mode (with clicks, and with key events) and of
# the polls made from the window's messages start, and the prefix each part's names take.
PARTS = re.compile(r"^(?=message-fed mode |key events mode |frame from messages )", re.M)
PART_PREFIXES = (("message-fed mode ", "mode "), ("key events mode ", "keys "),
                 ("frame from messages ", "frame "))


def figures(output):
    """A round's medians: the frames' times in microseconds ("X time"), the paired ratios, and
    the cycles (paired differences, own cycles, Record alone, the window messages) in
    nanoseconds; those of the message-fed mode named "mode ...", those of its key events
    "keys ...", those of the polls made from the window's messages "frame ..."."""
    found = {}
    for part in PARTS.split(output):
        prefix = next((named for start, named in PART_PREFIXES if part.startswith(start)), "")
        found.update((prefix + name + " time", float(us)) for name, us in TIME.findall(part))
        found.update((prefix + name, float(median)) for name, median, _, _ in RATIO.findall(part))
        found.update((prefix + name, float(ratio)) for name, ratio in OWN_RATIO.findall(part))
        found.update((prefix + name, float(ns)) for name, _, ns in CYCLES.findall(part))
    return found


def binomial_tail(rounds, k):
    """P(X <= k) for X binomial(rounds, 1/2)."""
    return sum(math.comb(rounds, i) for i in range(k + 1)) / 2 ** rounds


def median_interval(values):
    """The median of the rounds and the distribution-free interval of the median at 95% or
    more: the k-th smallest and k-th largest round for the largest k whose two tails hold
    2.5% or less each, or all rounds when there are too few for that (and its coverage)."""
    values = sorted(values)
    n = len(values)
    k = 1
    while binomial_tail(n, k) <= 0.025:
        k += 1
    coverage = 1 - 2 * binomial_tail(n, k - 1)
    return statistics.median(values), values[k - 1], values[n - k], coverage


# What the summary shows: the name in the output, the name in the summary, the format.
SUMMARY_ROWS = [("module/raw", "module/raw", "{:.5f}"),
                ("module-raw", "module's cost, frames (ns)", "{:.1f}"),
                ("own module-raw", "module's own cost (ns)", "{:.1f}"),
                ("module/raw by own cycles", "module/raw by own cycles", "{:.5f}"),
                ("recorded/module", "recorded/module", "{:.5f}"),
                ("recorded-module", "recorder's cost, frames (ns)", "{:.1f}"),
                ("own recorded-module", "recorder's own cost (ns)", "{:.1f}"),
                ("Record alone", "Record alone (ns)", "{:.1f}"),
                ("recorded/module by own cycles", "recorded/module by own cycles", "{:.5f}"),
                ("null/raw", "null/raw", "{:.5f}"),
                ("own null-raw", "null's own cost (ns)", "{:.1f}"),
                ("mode own fed0-raw", "mode, 0 waiting: own cost (ns)", "{:.1f}"),
                ("mode own fed1-raw", "mode, 1 waiting: own cost (ns)", "{:.1f}"),
                ("mode own fed4-raw", "mode, 4 waiting: own cost (ns)", "{:.1f}"),
                ("mode own fed1-fed0", "mode, 1 waiting - 0 (ns)", "{:.1f}"),
                ("mode own fed4-fed0", "mode, 4 waiting - 0 (ns)", "{:.1f}"),
                ("mode fed0/raw by own cycles", "mode, 0 waiting/raw by own", "{:.5f}"),
                ("mode fed4/raw by own cycles", "mode, 4 waiting/raw by own", "{:.5f}")]
# The window messages of the message-fed mode: the time of each, and its own time.
MESSAGES = [("press-first", "press, takes the capture"), ("press-second", "press, 2nd button"),
            ("ignored-move", "WM_MOUSEMOVE, ignored"), ("release-second", "release, 1 of 2"),
            ("release-last", "release, gives capture")]
SUMMARY_ROWS += [(f"mode {own}message {name}", f"{label}{suffix} (ns)", "{:.1f}")
                 for name, label in MESSAGES
                 for own, suffix in (("", ""), ("own ", ", own"))]
# The key events: the frames with 0, 1 and 4 waiting, and the key messages.
SUMMARY_ROWS += [("keys own keys0-raw", "keys, 0 waiting: own cost (ns)", "{:.1f}"),
                 ("keys own keys1-raw", "keys, 1 waiting: own cost (ns)", "{:.1f}"),
                 ("keys own keys4-raw", "keys, 4 waiting: own cost (ns)", "{:.1f}"),
                 ("keys own keys1-keys0", "keys, 1 waiting - 0 (ns)", "{:.1f}"),
                 ("keys own keys4-keys0", "keys, 4 waiting - 0 (ns)", "{:.1f}")]
KEY_MESSAGES = [("key-press", "key press"), ("key-repeat", "key auto-repeat"),
                ("character", "WM_CHAR"), ("ignored-move", "WM_MOUSEMOVE, keys asked"),
                ("key-release", "key release")]
SUMMARY_ROWS += [(f"keys {own}message {name}", f"{label}{suffix} (ns)", "{:.1f}")
                 for name, label in KEY_MESSAGES
                 for own, suffix in (("", ""), ("own ", ", own"))]
# The polls made from the window's messages (frame), against the plain message-fed frame
# (fed) and the raw one, with the null control.
SUMMARY_ROWS += [("frame raw time", "frame part: raw frame (us)", "{:.2f}"),
                 ("frame fed time", "frame part: fed frame (us)", "{:.2f}"),
                 ("frame frame time", "frame part: frame (us)", "{:.2f}"),
                 ("frame frame/raw", "frame/raw", "{:.5f}"),
                 ("frame frame/fed", "frame/fed", "{:.5f}"),
                 ("frame fed/raw", "fed/raw", "{:.5f}"),
                 ("frame null/raw", "frame part: null/raw", "{:.5f}"),
                 ("frame frame-fed", "frame - fed, frames (ns)", "{:.1f}"),
                 ("frame frame-raw", "frame - raw, frames (ns)", "{:.1f}"),
                 ("frame own frame-raw", "frame's own cost (ns)", "{:.1f}"),
                 ("frame own fed-raw", "fed's own cost (ns)", "{:.1f}"),
                 ("frame frame/raw by own cycles", "frame/raw by own cycles", "{:.5f}"),
                 ("frame frame/fed by own cycles", "frame/fed by own cycles", "{:.5f}")]
NAME_WIDTH = max(len(name) for _, name, _ in SUMMARY_ROWS)

# The targets: the module at most 1.001 of the raw frame, the recorder at most 0.1% of a
# frame, the null control within 1% of 1.
TARGETS = {"module/raw": lambda m: m <= 1.001, "module/raw by own cycles": lambda m: m <= 1.001,
           "recorded/module": lambda m: m <= 1.001,
           "recorded/module by own cycles": lambda m: m <= 1.001,
           "null/raw": lambda m: abs(m - 1) <= 0.01}


def summary(build, pointer, rounds, loads):
    """The rounds of one build and pointer state: for each figure the median of the rounds'
    medians, its interval and the range of all rounds, and whether the medians meet the
    targets."""
    lines = [f"summary {build} pointer {pointer}: {len(rounds)} rounds, load average "
             f"{min(loads):.1f}-{max(loads):.1f}"]
    verdicts = []
    for key, name, form in SUMMARY_ROWS:
        values = [r[key] for r in rounds if key in r]
        if not values:
            continue
        median, low, high, coverage = median_interval(values)
        lines.append(f"  {name:{NAME_WIDTH}} {form.format(median)}  ({coverage:.0%} interval "
                     f"{form.format(low)}-{form.format(high)}; rounds "
                     f"{form.format(min(values))}-{form.format(max(values))})")
        if key in TARGETS:
            verdicts.append(f"{key} {'within' if TARGETS[key](median) else 'NOT within'}")
    lines.append("  targets: " + ", ".join(verdicts))
    return "\n".join(lines)


def run_rounds(desktop, args, build, pointer):
    """The rounds of one pointer state, each a run of the program of its own, so that the
    spread from run to run shows in the rounds; returns their figures and the load averages
    at their starts. The first round also times the raw calls one at a time."""
    rounds, loads = [], []
    # Only a round that hangs is stopped: on a slow machine under Wine a round of 10000
    # iterations took from 20 s to 6 minutes (the pointer moving), some 35 ms an iteration;
    # each round runs them three times, in the default mode, then in the message-fed mode with
    # clicks and with key events.
    timeout = 120 + 3 * args.iterations / 20
    for number in range(1, args.rounds + 1):
        desktop.xdotool("mousemove", *PATH[0])
        options = ["--iterations", args.iterations,
                   "--label", f"{build} pointer-{pointer} round-{number}"]
        if number == 1:
            options.append("--calls")
        loads.append(os.getloadavg()[0])
        if pointer == "moving":
            with Mover(desktop):
                output = run_bench(desktop, args, options, timeout)
        else:
            output = run_bench(desktop, args, options, timeout)
        print(f"load average {loads[-1]:.1f}\n{output}", end="", flush=True)
        rounds.append(figures(output))
    return rounds, loads


def bench_arguments():
    """The options every benchmark run under Wine takes."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--logs", required=True)
    parser.add_argument("--build", help="the build's name in the output (its preset)")
    parser.add_argument("--iterations", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=6)
    parser.add_argument("--cpu", type=int, help="pin the benchmark to this CPU")
    return parser


def main():
    parser = bench_arguments()
    parser.add_argument("--server-requests", action="store_true",
                        help="also count the wineserver requests per frame")
    args = parser.parse_args()
    problems = missing_tools(args.bits)
    if problems:
        sys.exit("\n".join(problems))
    os.makedirs(args.logs, exist_ok=True)
    # The recorded frame's session, as Wine names the Linux path.
    args.recording = "Z:" + os.path.abspath(os.path.join(args.logs, "bench.session"))

    desktop = Desktop(args.prefix, args.logs)
    try:
        desktop.start()
        build = args.build or f"{args.bits}-bit"
        summaries = [summary(build, pointer, *run_rounds(desktop, args, build, pointer))
                     for pointer in ("rest", "moving")]
        print("\n".join(summaries), flush=True)
        if args.server_requests:
            print_requests(server_requests(desktop, args))
            for pointer in ("rest", "moving"):
                print_marked(marked_requests(desktop, args, pointer), pointer)
    except (SetupError, subprocess.TimeoutExpired) as problem:
        sys.exit(f"wine_bench: {problem}")
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()
