#!/usr/bin/env python3
"""Checks that the DLLs and programs of a mingw-w64 package are stripped and link to their
debug information: each FILE in the folder has no DWARF section (.debug_*) and no symbol
table, and its .gnu_debuglink names FILE.debug, which lies beside it, with that file's
CRC-32; the debug file holds the DWARF sections.

  check_debug_links.py FOLDER

Exit status 0 when every .dll and .exe in FOLDER is so, 1 otherwise."""

import os
import struct
import sys
import zlib


def sections(path):
    """The file's symbol count and its sections, as {name: contents}, long names resolved."""
    with open(path, "rb") as file:
        data = file.read()
    header = struct.unpack_from("<I", data, 0x3C)[0] + 4
    count, symbols_at, symbols, optional = struct.unpack_from("<2xHxxxxIIH", data, header)
    strings = symbols_at + symbols * 18
    table = header + 20 + optional
    found = {}
    for n in range(count):
        name, _, _, size, at = struct.unpack_from("<8sIIII", data, table + n * 40)
        name = name.rstrip(b"\0").decode()
        if name.startswith("/"):
            start = strings + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode()
        found[name] = data[at:at + size]
    return symbols, found


def problem(folder, name):
    path = os.path.join(folder, name)
    symbols, found = sections(path)
    dwarf = sorted(section for section in found if section.startswith(".debug_"))
    if dwarf or symbols:
        return f"{name} is not stripped: {symbols} symbols, sections {' '.join(dwarf)}"
    link = found.get(".gnu_debuglink")
    if link is None:
        return f"{name} has no debug link"
    target = link[:link.index(b"\0")].decode()
    crc = struct.unpack_from("<I", link, (len(target) + 4) // 4 * 4)[0]
    if target != name + ".debug":
        return f"{name} links to {target}, not {name}.debug"
    debug = os.path.join(folder, target)
    if not os.path.isfile(debug):
        return f"{name} links to {target}, which is not beside it"
    with open(debug, "rb") as file:
        actual = zlib.crc32(file.read())
    if actual != crc:
        return f"{name} links to {target} with CRC-32 {crc:#010x}, but the file's is {actual:#010x}"
    if not any(section.startswith(".debug_info") for section in sections(debug)[1]):
        return f"{target} holds no DWARF"
    print(f"{name} -> {target}")
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    names = sorted(name for name in os.listdir(folder) if name.endswith((".dll", ".exe")))
    failures = [p for p in (problem(folder, name) for name in names) if p]
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures or not names else 0


if __name__ == "__main__":
    sys.exit(main())
