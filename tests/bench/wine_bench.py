"""Runs zordll_wine_bench under Wine on a headless X server, with the pointer at rest and with
xdotool moving it, and prints its figures.

    wine_bench.py --exe EXE --bits 32|64 --prefix DIR --logs DIR [--build NAME]
                  [--iterations N] [--cpu N] [--server-requests]
"""

import argparse
import collections
import os
import re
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
    command = [WINE_LOADERS[args.bits], args.exe, *map(str, options)]
    if args.cpu is not None:
        command = ["taskset", "-c", str(args.cpu), *command]
    return desktop.run(command, timeout)


def server_requests(desktop, args):
    """The wineserver requests of one frame of each kind, by request name, counted in the
    server's trace (the server writes it to its log): two runs of different lengths, the
    difference divided by the difference of frames. "none" is the loop's message pump alone."""
    log = os.path.join(args.logs, "wineserver.log")
    saved = desktop.env
    desktop.env = dict(saved, WINEDEBUG="+server")
    per_frame = {}
    try:
        for kind in ("module", "raw", "none"):
            totals = []
            for frames in (1000, 3000):
                start = os.path.getsize(log)
                output = run_bench(desktop, args, ["--only", kind, frames], 300)
                thread = re.search(r"on thread ([0-9a-f]+)", output).group(1)
                totals.append(count_requests(log, start, thread))
            names = set(totals[0]) | set(totals[1])
            per_frame[kind] = {name: (totals[1][name] - totals[0][name]) / 2000 for name in names}
    finally:
        desktop.env = saved
    return per_frame


def count_requests(log, start, thread):
    """Requests of one thread in the trace after `start`, by name: "TID: name( args )"
    lines, not the replies ("TID: name() = ...")."""
    request = re.compile(r"^" + thread + r": (\w+)\(")
    counts = collections.Counter()
    with open(log, "rb") as trace:
        trace.seek(start)
        for line in trace.read().decode(errors="replace").splitlines():
            match = request.match(line)
            if match and ") = " not in line:
                counts[match.group(1)] += 1
    return counts


def print_requests(per_frame):
    for kind in ("module", "raw", "none"):
        requests = per_frame[kind]
        named = ", ".join(f"{name} {count:.2f}" for name, count in
                          sorted(requests.items(), key=lambda item: -item[1]) if abs(count) >= 0.01)
        print(f"wineserver requests per {kind} frame: {sum(requests.values()):.2f} ({named})")


RATIO = re.compile(r"^(module/raw|null/raw) +([0-9.]+) +95% interval ([0-9.]+)-([0-9.]+)", re.M)


def summary(build, pointer, output):
    """One line of the run's two ratios, and whether they are within the targets: the null
    ratio within 1% of 1, the module's ratio at most 1.01."""
    ratios = {name: tuple(map(float, values)) for name, *values in RATIO.findall(output)}
    module, null = ratios["module/raw"], ratios["null/raw"]
    met = abs(null[0] - 1) <= 0.01 and module[0] <= 1.01
    return (f"summary {build} pointer {pointer:6}: module/raw {module[0]:.4f} "
            f"({module[1]:.4f}-{module[2]:.4f}), null/raw {null[0]:.4f} "
            f"({null[1]:.4f}-{null[2]:.4f}): {'within' if met else 'NOT within'} the targets")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--exe", required=True)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--logs", required=True)
    parser.add_argument("--build", help="the build's name in the output (its preset)")
    parser.add_argument("--iterations", type=int, default=50000)
    parser.add_argument("--cpu", type=int, help="pin the benchmark to this CPU")
    parser.add_argument("--server-requests", action="store_true",
                        help="also count the wineserver requests per frame")
    args = parser.parse_args()
    problems = missing_tools(args.bits)
    if problems:
        sys.exit("\n".join(problems))

    desktop = Desktop(args.prefix, args.logs)
    try:
        desktop.start()
        timeout = 60 + args.iterations / 100
        build = args.build or f"{args.bits}-bit"
        summaries = []
        for pointer in ("rest", "moving"):
            desktop.xdotool("mousemove", *PATH[0])
            options = ["--iterations", args.iterations, "--label", f"{build} pointer-{pointer}"]
            if pointer == "moving":
                with Mover(desktop):
                    output = run_bench(desktop, args, options, timeout)
            else:
                output = run_bench(desktop, args, options, timeout)
            print(output, end="", flush=True)
            summaries.append(summary(build, pointer, output))
        print("\n".join(summaries), flush=True)
        if args.server_requests:
            print_requests(server_requests(desktop, args))
    except (SetupError, subprocess.TimeoutExpired) as problem:
        sys.exit(f"wine_bench: {problem}")
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()
