"""Runs zordll_capi_bench under Wine on a headless X server, with the pointer at rest and with
xdotool moving it, in rounds of a run each, and prints each round's figures and a summary of
the rounds: the C interface's poll beside the classes', and a second device of the classes, the
control, which shows how much two devices of the same kind differ.

    capi_bench.py --exe EXE --bits 32|64 --prefix DIR --logs DIR [--build NAME]
                  [--iterations N] [--rounds N] [--cpu N]
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_bench import PATH, Mover, bench_arguments, median_interval  # noqa: E402
from desktop import WINE_LOADERS, Desktop, SetupError, missing_tools  # noqa: E402

# Each figure of a round: its line in the output, its name in the summary, its format.
FIGURES = [
    (r"^c/classes +([0-9.]+) ", "c/classes", "{:.5f}"),
    (r"^control/classes +([0-9.]+) ", "control/classes", "{:.5f}"),
    (r"^c-classes +-?[0-9]+ cycles .* = (-?[0-9.]+) ns", "c's cost, frames (ns)", "{:.1f}"),
    (r"^control-classes +-?[0-9]+ cycles .* = (-?[0-9.]+) ns", "control's cost, frames (ns)",
     "{:.1f}"),
    (r"^own c-classes +-?[0-9]+ cycles .* = (-?[0-9.]+) ns", "c's own cost (ns)", "{:.1f}"),
    (r"^own control-classes +-?[0-9]+ cycles .* = (-?[0-9.]+) ns", "control's own cost (ns)",
     "{:.1f}"),
]


def figures(output):
    """A round's medians, in the order of FIGURES."""
    found = [re.search(pattern, output, re.M) for pattern, _, _ in FIGURES]
    if not all(found):
        raise SetupError(f"no figures in the benchmark's output:\n{output}")
    return [float(match.group(1)) for match in found]


def run_round(desktop, args, label):
    command = [WINE_LOADERS[args.bits], args.exe, "--iterations", str(args.iterations),
               "--label", label]
    if args.cpu is not None:
        command = ["taskset", "-c", str(args.cpu), *command]
    return desktop.run(command, 120 + args.iterations / 20)


def summary(build, pointer, rounds):
    lines = [f"summary capi {build} pointer {pointer}: {len(rounds)} rounds"]
    for index, (_, name, form) in enumerate(FIGURES):
        values = [r[index] for r in rounds]
        median, low, high, coverage = median_interval(values)
        lines.append(f"  {name:28} {form.format(median)}  ({coverage:.0%} interval "
                     f"{form.format(low)}-{form.format(high)}; rounds "
                     f"{form.format(min(values))}-{form.format(max(values))})")
    return "\n".join(lines)


def main():
    args = bench_arguments().parse_args()
    problems = missing_tools(args.bits)
    if problems:
        sys.exit("\n".join(problems))
    os.makedirs(args.logs, exist_ok=True)
    desktop = Desktop(args.prefix, args.logs)
    build = args.build or f"{args.bits}-bit"
    try:
        desktop.start()
        summaries = []
        for pointer in ("rest", "moving"):
            rounds = []
            for number in range(1, args.rounds + 1):
                desktop.xdotool("mousemove", *PATH[0])
                label = f"{build} pointer-{pointer} round-{number}"
                if pointer == "moving":
                    with Mover(desktop):
                        output = run_round(desktop, args, label)
                else:
                    output = run_round(desktop, args, label)
                print(output, end="", flush=True)
                rounds.append(figures(output))
            summaries.append(summary(build, pointer, rounds))
        print("\n".join(summaries), flush=True)
    except (SetupError, subprocess.TimeoutExpired) as problem:
        sys.exit(f"capi_bench: {problem}")
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()
