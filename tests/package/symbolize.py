#!/usr/bin/env python3
"""Checks that installed DLLs carry the debug information of their code: takes the address of
the exported ZORInputDevice::DealMouse from each DLL's export table, a few bytes in, has
llvm-symbolizer turn it into a function, a file and a line, and checks them against the
source. An MSVC-ABI DLL's debug information is its PDB, which the DLL names without a folder:
the symbolizer runs in a folder of its own, so it can only read the one installed beside the
DLL. A mingw-w64 DLL's is the debug file beside it that its debug link names (DWARF).

  symbolize.py --readobj llvm-readobj --symbolizer llvm-symbolizer --source DealMouse.cpp
               --work DIR DLL...

Exit status 0 when every DLL's address came back as a line of DealMouse, 1 otherwise."""

import argparse
import os
import re
import subprocess
import sys

FUNCTION = "DealMouse"
OFFSET = 4  # into the function, past its first instruction


def readobj(tool, option, dll):
    return subprocess.run([tool, option, dll], stdout=subprocess.PIPE, text=True, check=True,
                          timeout=60).stdout


def address(tool, dll):
    """The virtual address OFFSET bytes into the exported DealMouse, or None."""
    base = re.search(r"ImageBase: (0x[0-9A-Fa-f]+)", readobj(tool, "--file-headers", dll))
    exports = re.findall(r"Name: (\S+)\s+RVA: (0x[0-9A-Fa-f]+)",
                         readobj(tool, "--coff-exports", dll))
    rvas = [int(rva, 16) for name, rva in exports if FUNCTION in name and "ZORInputDevice" in name]
    if not base or len(rvas) != 1:
        return None
    return int(base.group(1), 16) + rvas[0] + OFFSET


def definition_lines(source):
    """The first and last line of DealMouse's definition in the source."""
    with open(source) as text:
        lines = text.read().splitlines()
    first = next(n for n, line in enumerate(lines, 1)
                 if re.match(rf"\S.*\bZORInputDevice::{FUNCTION}\(\)", line))
    last = next(n for n, line in enumerate(lines, 1) if n > first and line == "}")
    return first, last


def check(args, dll, lines):
    where = address(args.readobj, dll)
    if where is None:
        return f"{dll}: no single export of ZORInputDevice::{FUNCTION}"
    out = subprocess.run([args.symbolizer, f"--obj={os.path.abspath(dll)}", hex(where)],
                         cwd=args.work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, timeout=60).stdout
    # Function and location, innermost inlined frame first: the last pair is the function.
    frames = [line for line in out.splitlines() if line.strip()]
    if len(frames) < 2:
        return f"{dll}: {hex(where)}: {out.strip()}"
    function, location = frames[-2], frames[-1]
    place = re.match(r"(.*):(\d+):\d+$", location)
    if (FUNCTION not in function or not place or
            os.path.basename(place.group(1)) != os.path.basename(args.source) or
            not lines[0] <= int(place.group(2)) <= lines[1]):
        return (f"{dll}: {hex(where)} is {function} at {location}, not in "
                f"{os.path.basename(args.source)} lines {lines[0]} to {lines[1]}")
    print(f"{os.path.basename(dll)}: {hex(where)} -> {function} at {location}")
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--readobj", required=True)
    parser.add_argument("--symbolizer", required=True)
    parser.add_argument("--source", required=True, help="the source file of DealMouse")
    parser.add_argument("--work", required=True, help="an empty folder to run the symbolizer in")
    parser.add_argument("dlls", nargs="+")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    lines = definition_lines(args.source)
    failures = [problem for problem in (check(args, dll, lines) for dll in args.dlls) if problem]
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
