#!/usr/bin/env python3
"""Fails when the host guide names a unit test or an end-to-end scenario that does not exist,
so that every statement keeps pointing at the test that shows it."""

import glob
import os
import re
import subprocess
import sys


def read(paths):
    return "".join(open(path, encoding="utf-8").read() for path in paths)


def missing_names(root):
    guide = read([os.path.join(root, "docs", "host-guide.md")])
    unit = read(glob.glob(os.path.join(root, "tests", "unit", "*.cpp")) +
                glob.glob(os.path.join(root, "tests", "capi", "*.cpp")))
    missing = []
    for suite, name in sorted(set(re.findall(r"`(\w+Test)\.(\w+)`", guide))):
        if not re.search(rf"TEST(_F|_P)?\({suite}, {name}\)", unit):
            missing.append(f"unit test {suite}.{name}")
    for suite in sorted(set(re.findall(r"`(\w+Test)`", guide))):
        if not re.search(rf"TEST(_F|_P)?\({suite}, ", unit):
            missing.append(f"unit test suite {suite}")
    listed = e2e_scenarios(root)
    for name in sorted(set(re.findall(r"`e2e: (\w+)`", guide))):
        if name not in listed:
            missing.append(f"e2e scenario {name}")
    return missing


def e2e_scenarios(root):
    """The scenarios the end-to-end driver lists, those it makes from a table included."""
    driver = os.path.join(root, "tests", "e2e", "zor_e2e.py")
    listing = subprocess.run([sys.executable, driver, "--list"], stdout=subprocess.PIPE,
                             text=True, check=True, env=dict(os.environ, PYTHONDONTWRITEBYTECODE="1"))
    return set(listing.stdout.split())


def main():
    missing = missing_names(sys.argv[1])
    for name in missing:
        print(f"docs/host-guide.md names a {name} that does not exist", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
