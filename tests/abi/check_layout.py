#!/usr/bin/env python3
"""Checks the MSVC-ABI layout of the exported classes as the compiler lays them out for a
host: compiles LayoutProbe.cpp with the build's compiler and flags, has clang print the record
and virtual-table layouts, and compares them with the documented order.

  check_layout.py --bits 32 -- COMPILER ARGUMENTS...

Exit status 0 when every layout matches, 1 otherwise."""

import os
import re
import subprocess
import sys
import tempfile

# Members in their documented order: (name, size, alignment); "ptr" is a pointer's size.
# The device's base, ZORObject, is its virtual-table pointer and nothing else (OBJECT).
DEVICE = [
    ("ZORObject (primary base)", "ptr", "ptr"),
    ("m_hWnd", "ptr", "ptr"), ("m_hInstance", "ptr", "ptr"), ("m_pDI", "ptr", "ptr"),
    ("m_pKeyboard", "ptr", "ptr"), ("m_pMouse", "ptr", "ptr"), ("m_bMouseAbs", 4, 4),
    ("m_KeyState", 256, 1), ("m_MouseState", 20, 4), ("m_pSink", "ptr", "ptr"),
    ("m_pKBManager", "ptr", "ptr"), ("m_nMousePrecision", 4, 4), ("m_ptCursor", 8, 4),
    ("m_bStopMouseAcquire", 4, 4), ("m_bBothButtons", 4, 4), ("m_bLButtonDown", 4, 4),
    ("m_bRButtonDown", 4, 4), ("m_bMButtonDown", 4, 4), ("m_dwDoubleClickTime", 4, 4),
]
INIT = [
    ("(ZORInputInit vftable pointer)", "ptr", "ptr"),
    ("dwVersion", 4, 4), ("hWnd", "ptr", "ptr"), ("hInstance", "ptr", "ptr"),
    ("bKeyboard", 4, 4), ("bMouse", 4, 4), ("dwCoopLevel", 4, 4), ("pSink", "ptr", "ptr"),
    ("pKBManager", "ptr", "ptr"), ("nMousePrecision", 4, 4),
]
MOUSE_POS = [("x", 4, 4), ("y", 4, 4), ("z", 4, 4)]
OBJECT = [("(ZORObject vftable pointer)", "ptr", "ptr")]

# Virtual tables: (table heading, the functions of its slots from slot 0).
BASE_SLOTS = ["~ZORObject", "Init", "Release", "Clear"]
TABLES = {
    "ZORObject": BASE_SLOTS,
    "ZORObject' in 'ZORInputDevice": ["~ZORInputDevice", "Init", "Release", "Clear"],
    "ZORInputInit": ["~ZORInputInit"],
}
SINK_EVENT_SLOT = 2  # OnInputMessage, after the host's two operations


def documented_layout(members, pointer):
    """[(offset, name)] and the size, with each member at its natural alignment."""
    offset, widest, layout = 0, 1, []
    for name, size, align in members:
        size = pointer if size == "ptr" else size
        align = pointer if align == "ptr" else align
        offset = (offset + align - 1) // align * align
        layout.append((offset, name))
        offset += size
        widest = max(widest, align)
    return layout, (offset + widest - 1) // widest * widest


def record_layouts(dump):
    """{class: ([(offset, member)], size)} with the direct members of each record."""
    records, current = {}, None
    for line in dump.splitlines():
        heading = re.match(r"\s+0 \| (?:class|struct) (\w+)$", line)
        member = re.match(r"\s+(\d+) \|   (\S.*)$", line)  # one level in: a direct member
        size = re.search(r"\[sizeof=(\d+),", line)
        if heading:
            current = heading.group(1)
            records[current] = ([], None)
        elif current and member:
            offset, text = int(member.group(1)), member.group(2)
            if text.startswith("("):
                name = text  # the virtual-table pointer
            elif text.endswith("(primary base)"):
                name = text.split(" ", 1)[1]
            else:
                name = text.split()[-1]
            records[current][0].append((offset, name))
        elif current and size:
            records[current] = (records[current][0], int(size.group(1)))
            current = None
    return records


def vftables(dump):
    """{heading: [function name of each slot]} from the "VFTable for" blocks."""
    tables = {}
    for heading, body in re.findall(r"^VFTable for '(.+?)' \(\d+ entr(?:y|ies)\)\.\n((?:\s+\d+ \|.*\n)*)",
                                    dump, re.M):
        tables[heading] = [re.search(r"::(~?\w+)\(", line).group(1) for line in body.splitlines()]
    return tables


def main():
    if len(sys.argv) < 5 or sys.argv[1] != "--bits" or sys.argv[3] != "--":
        sys.exit(__doc__)
    pointer = int(sys.argv[2]) // 8
    # The object file goes into a folder of its own, removed afterwards: clang-cl takes
    # "-o -" for a file named -.obj in the current folder. The dumps come on stdout.
    with tempfile.TemporaryDirectory() as work:
        command = sys.argv[4:] + ["-c", "-o", os.path.join(work, "probe.obj"),
                                  "-Xclang", "-fdump-record-layouts",
                                  "-Xclang", "-fdump-vtable-layouts"]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, errors="replace", timeout=120)
    if run.returncode != 0:
        print(run.stdout[-4000:])
        print("FAIL: the probe does not compile")
        return 1
    dump = run.stdout
    records, tables = record_layouts(dump), vftables(dump)
    failures = []

    def check(what, actual, expected):
        if actual != expected:
            failures.append(f"{what}:\n    expected {expected}\n    actual   {actual}")

    for name, members in [("ZORInputDevice", DEVICE), ("ZORInputInit", INIT),
                          ("ZORMousePos", MOUSE_POS), ("ZORObject", OBJECT)]:
        layout, size = documented_layout(members, pointer)
        actual = records.get(name, (None, None))
        check(f"{name} members (offset, name)", actual[0], layout)
        check(f"{name} size", actual[1], size)
    if pointer == 4:
        check("ZORInputInit size on 32-bit", records.get("ZORInputInit", (0, None))[1], 40)
    for heading, slots in TABLES.items():
        check(f"virtual table {heading}", tables.get(heading), slots)
    sink = tables.get("ZORInputSink") or []
    check("ZORInputSink slot of OnInputMessage",
          sink.index("OnInputMessage") if "OnInputMessage" in sink else None, SINK_EVENT_SLOT)

    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print(f"layouts as documented ({8 * pointer}-bit): ZORInputDevice "
              f"{records['ZORInputDevice'][1]} bytes, ZORInputInit {records['ZORInputInit'][1]}, "
              f"ZORMousePos {records['ZORMousePos'][1]}; virtual tables "
              + "; ".join(f"{h}: {', '.join(s)}" for h, s in TABLES.items())
              + f"; sink event slot {SINK_EVENT_SLOT}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
