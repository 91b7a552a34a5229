#!/usr/bin/env python3
"""Runs one Windows program under Wine on the end-to-end suite's desktop (Xvfb, the suite's
prefix and a wineserver of its own) and passes on its output.

  run_wine.py --bits 32 --prefix DIR --logs DIR PROGRAM.exe [ARGUMENTS...]

ZORDLL_E2E_WINEPREFIX, when set, overrides --prefix. Exit status 0 when the program
succeeded, 1 when it failed or the desktop could not be brought up."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Desktop, SetupError, WINE_LOADERS, missing_tools  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--prefix", required=True, help="Wine prefix, created when missing")
    parser.add_argument("--logs", required=True, help="directory for the desktop's logs")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    missing = missing_tools(args.bits)
    if missing:
        print("\n".join(missing), file=sys.stderr)
        return 1
    desktop = Desktop(os.environ.get("ZORDLL_E2E_WINEPREFIX") or args.prefix, args.logs)
    try:
        desktop.start()
        print(desktop.run([WINE_LOADERS[args.bits], *args.program], 120), end="")
        return 0
    except (SetupError, OSError) as problem:
        print(f"FAIL: {problem}", file=sys.stderr)
        return 1
    finally:
        desktop.stop()


if __name__ == "__main__":
    sys.exit(main())
