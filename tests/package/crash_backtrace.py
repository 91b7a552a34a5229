#!/usr/bin/env python3
"""Checks that a mingw-w64 DLL's separate debug file names the module's source lines of a
backtrace: runs a program that fails with an exception nothing handles from inside the DLL,
under Wine, whose debugger prints the backtrace (each frame in the DLL as "in zordll
(+0xOFFSET)", as Wine's debugger follows no debug link), then has GDB name each of the DLL's
frames from the stripped DLL, whose debug link leads GDB to NAME.debug beside it.

  crash_backtrace.py --gdb GDB --runner PYTHON|RUN_WINE.PY|ARGUMENTS... --dll DLL
                     --function NAME --source FILE PROGRAM

Exit status 0 when the backtrace has a frame of the DLL that GDB names as the function NAME at
a line of FILE (a file name), 1 otherwise."""

import argparse
import os
import re
import struct
import subprocess
import sys


def image_base(dll):
    with open(dll, "rb") as file:
        data = file.read(4096)
    header = struct.unpack_from("<I", data, 0x3C)[0]
    optional = header + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic == 0x20B:  # PE32+
        return struct.unpack_from("<Q", data, optional + 24)[0]
    return struct.unpack_from("<I", data, optional + 28)[0]


def dll_frames(output, dll):
    """The offsets into the DLL of the backtrace's frames in it."""
    if "Backtrace:" not in output:
        return None
    module = os.path.splitext(os.path.basename(dll))[0].lower()
    trace = output[output.index("Backtrace:"):]
    return [int(offset, 16) for offset in re.findall(rf"in {re.escape(module)} \(\+0x([0-9a-fA-F]+)\)",
                                                     trace)]


def gdb_names(gdb, dll, address):
    """GDB's function and source line for the address in the DLL, as (function, file, line)."""
    out = subprocess.run([gdb, "-nx", "-batch", "-ex", f"info symbol {address:#x}",
                          "-ex", f"info line *{address:#x}", dll], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, timeout=120).stdout
    symbol = re.search(r"^(\S.*?) \+ \d+ in section \.text", out, re.M)
    line = re.search(r'^Line (\d+) of "([^"]+)"', out, re.M)
    return (symbol.group(1) if symbol else None, line.group(2) if line else None,
            int(line.group(1)) if line else None, out)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--gdb", required=True)
    parser.add_argument("--runner", required=True, help="what runs the program, separated by '|'")
    parser.add_argument("--dll", required=True)
    parser.add_argument("--function", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("program")
    args = parser.parse_args()
    run = subprocess.run(args.runner.split("|") + [args.program], stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, text=True, errors="replace", timeout=300)
    offsets = dll_frames(run.stdout, args.dll)
    if run.returncode == 0 or not offsets:
        print(f"FAIL: no backtrace through {os.path.basename(args.dll)} (exit status "
              f"{run.returncode}):\n{run.stdout[-3000:]}")
        return 1
    base, named = image_base(args.dll), False
    for offset in offsets:
        # Each frame's address is where the call returns to: the call is the byte before.
        function, source, line, out = gdb_names(args.gdb, args.dll, base + offset - 1)
        print(f"+{offset:#x}: {function} at {source}:{line}")
        if function and args.function in function and source and \
                os.path.basename(source) == args.source and line:
            named = True
    if not named:
        print(f"FAIL: GDB named no frame {args.function} at a line of {args.source}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
