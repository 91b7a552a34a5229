#!/usr/bin/env python3
"""Runs the parity program on the simulation and, under Wine, on a real DirectInput, and
compares the two step by step.

The simulation follows Windows. Where Wine is known to answer otherwise than Windows, the
difference is listed below with the value each gives; any other difference fails the test.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from desktop import WINE_LOADERS, missing_tools, on_own_desktop  # noqa: E402

DIERR_INPUTLOST = 0x8007001E
DIERR_NOTACQUIRED = 0x8007000C

# step: (what Windows and the simulation answer, what Wine answers, why)
KNOWN_WINE_DIFFERENCES = {
    "read-after-focus-loss": (
        DIERR_INPUTLOST, DIERR_NOTACQUIRED,
        "Wine reports DIERR_NOTACQUIRED where Windows reports DIERR_INPUTLOST after a focus "
        "change"),
}


def parse(text):
    """{step: result} from the program's "step 0xRESULT" lines, in order."""
    results = {}
    for line in text.replace("\r", "").splitlines():
        step, value = line.split()
        results[step] = int(value, 16)
    return results


def run_simulation(program):
    return subprocess.run([program], capture_output=True, text=True, timeout=60, check=True).stdout


def run_wine(program, bits, prefix, logs):
    command = [WINE_LOADERS[bits], program]
    return on_own_desktop(prefix, logs, lambda desktop: desktop.run(command, 120))


def compare(simulated, wine):
    """The lines that report a difference; empty when the two agree."""
    problems = []
    if list(simulated) != list(wine):
        problems.append(f"steps differ: {list(simulated)} vs {list(wine)}")
    for step, sim_value in simulated.items():
        wine_value = wine.get(step)
        known = KNOWN_WINE_DIFFERENCES.get(step)
        if known:
            windows, expected_wine, why = known
            ok = sim_value == windows and wine_value == expected_wine
            print(f"{step}: simulation 0x{sim_value:08X}, Wine 0x{wine_value or 0:08X} "
                  f"(known: {why})")
            if not ok:
                problems.append(f"{step}: expected simulation 0x{windows:08X} and Wine "
                                f"0x{expected_wine:08X}")
        elif sim_value != wine_value:
            problems.append(f"{step}: simulation 0x{sim_value:08X}, Wine 0x{wine_value or 0:08X}")
        else:
            print(f"{step}: 0x{sim_value:08X} on both")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--simulation", required=True, help="zor_parity built for Linux")
    parser.add_argument("--windows", required=True, help="zor_parity.exe")
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--logs", required=True)
    args = parser.parse_args()
    if not os.path.exists(args.simulation):
        print(f"{args.simulation} is missing: build the linux preset first "
              "(cmake --preset linux && cmake --build --preset linux); scripts/test does")
        return 1
    for line in missing_tools(args.bits):
        print(line)
        return 1
    simulated = parse(run_simulation(args.simulation))
    wine = parse(run_wine(args.windows, args.bits, os.environ.get("ZORDLL_E2E_WINEPREFIX",
                                                                  args.prefix), args.logs))
    problems = compare(simulated, wine)
    for problem in problems:
        print("MISMATCH", problem)
    print(f"parity: {len(simulated)} steps, {len(problems)} mismatches")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
