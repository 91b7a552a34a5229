#!/usr/bin/env python3
"""Runs zor_utf8_record (tests/capi/host/utf8_record.c) under Wine in an empty folder and checks
that the file it recorded has the name it gave the C interface in UTF-8, and no other.

  check_utf8_record.py --folder DIR -- RUNNER... PROGRAM.exe

RUNNER is how a Windows program runs here (tests/e2e/run_wine.py and its options). Exit status
0 when the program succeeded and the folder holds exactly that file, with a poll in it."""

import argparse
import os
import shutil
import subprocess
import sys

NAME = "caf\u00e9 \u2713.session"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--folder", required=True)
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    shutil.rmtree(args.folder, ignore_errors=True)
    os.makedirs(args.folder)
    # Wine's drive Z: is the root of the Unix file system.
    folder = "Z:" + os.path.abspath(args.folder)
    run = subprocess.run([*args.command, folder], stdout=subprocess.PIPE, text=True, timeout=300)
    names = os.listdir(args.folder)
    print(run.stdout, end="")
    print(f"files made: {names}")
    if run.returncode != 0 or "recorded" not in run.stdout:
        print(f"FAIL: the host failed ({run.returncode})")
        return 1
    if names != [NAME]:
        print(f"FAIL: expected the one file {NAME!r}")
        return 1
    with open(os.path.join(args.folder, NAME), encoding="utf-8") as session:
        if "poll" not in session.read().split():
            print("FAIL: no poll in it")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
