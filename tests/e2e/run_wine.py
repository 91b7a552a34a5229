#!/usr/bin/env python3
"""Runs one Windows program under Wine on the end-to-end suite's desktop (Xvfb, the suite's
prefix and a wineserver of its own) and passes on its output.

  run_wine.py --bits 32 --prefix DIR --logs DIR [--winedebug CHANNELS --forbid TEXT]
              PROGRAM.exe [ARGUMENTS...]

--winedebug turns on Wine's messages of those channels (WINEDEBUG) for the program, and
--forbid fails the run when a line of its standard error contains TEXT, for example
--winedebug warn+heap --forbid :heap: for any complaint of Wine's heap. ZORDLL_E2E_WINEPREFIX,
when set, overrides --prefix. Should the desktop's wineserver end while the program runs, which
ends every Wine process whatever it was doing, that is said, with the end of the server's
log, and the program runs once more on a new desktop. Exit status 0 when the program
succeeded, 1 when it failed, a forbidden line appeared or the desktop could not be brought
up."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import SetupError, WINE_LOADERS, missing_tools, on_own_desktop  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--prefix", required=True, help="Wine prefix, created when missing")
    parser.add_argument("--logs", required=True, help="directory for the desktop's logs")
    parser.add_argument("--winedebug", help="WINEDEBUG channels for the program")
    parser.add_argument("--forbid", help="text no line of the program's standard error may hold")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    missing = missing_tools(args.bits)
    if missing:
        print("\n".join(missing), file=sys.stderr)
        return 1
    prefix = os.environ.get("ZORDLL_E2E_WINEPREFIX") or args.prefix
    try:
        return on_own_desktop(prefix, args.logs, lambda desktop: run(desktop, args))
    except (SetupError, OSError) as problem:
        print(f"FAIL: {problem}", file=sys.stderr)
        return 1


def run(desktop, args):
    returncode, output, errors = desktop.capture([WINE_LOADERS[args.bits], *args.program], 120,
                                                 args.winedebug)
    print(output, end="")
    forbidden = [line for line in errors.splitlines() if args.forbid and args.forbid in line]
    for line in forbidden:
        print(f"FAIL: {line}", file=sys.stderr)
    if returncode != 0:
        print(f"FAIL: exit status {returncode}: {errors[-500:]}", file=sys.stderr)
    return 0 if returncode == 0 and not forbidden else 1


if __name__ == "__main__":
    sys.exit(main())
