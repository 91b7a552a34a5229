#!/usr/bin/env python3
"""Checks the C interface's exports: every function that ZORDll/zordll.h declares is exported
by each DLL under its plain name (no leading underscore, no @N, no C++ decoration), and no
other plain name is exported but the entry point, so that the DLLs, mingw-w64's and the MSVC ABI's of both
bitnesses, serve a C host alike. Prints the names and the DLLs that export exactly them.

  check_c_exports.py --readobj llvm-readobj --header zordll.h DLL...

Exit status 0 when every DLL exports exactly the header's functions, 1 otherwise."""

import argparse
import re
import subprocess
import sys

# A name as a C function is exported: no C++ decoration (?..., _Z...), no stdcall suffix (@N).
PLAIN = re.compile(r"^[A-Za-z][A-Za-z0-9_]*$")
# The DLL's entry point, exported since 1.0 (src/core/DllMain.cpp; DllMain@12 on 32-bit): a
# plain name, but no function of the interface.
ENTRY_POINT = "DllMain"
DECLARED = re.compile(r"ZORDLL_C_API\s+[^;{}]*?ZORDLL_C_CALL\s+(\w+)\s*\(")


def declared(header):
    with open(header, encoding="utf-8") as text:
        return sorted(set(DECLARED.findall(text.read())))


def exports(readobj, dll):
    out = subprocess.run([readobj, "--coff-exports", dll], stdout=subprocess.PIPE, text=True,
                         check=True, timeout=60).stdout
    return re.findall(r"^\s*Name: (\S+)$", out, re.M)


def undecorated(name):
    """The name without a leading underscore or a stdcall suffix."""
    return re.sub(r"@\d+$", "", name[1:] if name.startswith("_") else name)


def check_dll(names, functions, dll):
    failures = []
    plain = [name for name in names if PLAIN.match(name) and name != ENTRY_POINT]
    missing = sorted(set(functions) - set(plain))
    extra = sorted(set(plain) - set(functions))
    twice = sorted({name for name in plain if plain.count(name) > 1})
    decorated = sorted(name for name in names
                       if name not in functions and undecorated(name) in functions)
    for what, found in (("missing", missing), ("exported but not declared", extra),
                        ("exported twice", twice), ("decorated", decorated)):
        if found:
            failures.append(f"{dll}: {what}: {' '.join(found)}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--readobj", required=True)
    parser.add_argument("--header", required=True)
    parser.add_argument("dlls", nargs="+")
    args = parser.parse_args()
    functions = declared(args.header)
    if not functions:
        print(f"FAIL {args.header} declares no function")
        return 1
    failures = []
    for dll in args.dlls:
        failures += check_dll(exports(args.readobj, dll), functions, dll)
    for failure in failures:
        print("FAIL " + failure)
    if failures:
        return 1
    print(f"{len(functions)} C functions, exported under these names by each of "
          f"{len(args.dlls)} DLLs ({' '.join(args.dlls)}):")
    print("  " + "\n  ".join(functions))
    return 0


if __name__ == "__main__":
    sys.exit(main())
