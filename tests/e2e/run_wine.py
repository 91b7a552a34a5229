#!/usr/bin/env python3
"""Runs a Windows console program under Wine on the end-to-end suite's desktop (Xvfb, the
suite's prefix and a wineserver of its own) and passes on its output; fails when the program
fails or the desktop cannot be brought up."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, SetupError, WINE_LOADERS, missing_tools  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--prefix", required=True)
    parser.add_argument("--logs", required=True)
    parser.add_argument("program")
    args = parser.parse_args()
    missing = missing_tools(args.bits)
    if missing:
        print("\n".join(missing), file=sys.stderr)
        return 1
    desktop = Desktop(args.prefix, args.logs)
    try:
        desktop.start()
        print(desktop.run([WINE_LOADERS[args.bits], args.program], 120), end="")
        return 0
    except SetupError as error:
        print(error, file=sys.stderr)
        return 1
    finally:
        desktop.stop()


if __name__ == "__main__":
    sys.exit(main())
