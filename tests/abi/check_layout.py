#!/usr/bin/env python3
"""Checks the layout of the public classes as the compiler lays them out for a host.

  check_layout.py --bits 32 [--packing OPTION [--header FILE]... [--gcc]] -- COMPILER ARGUMENTS...

In the MSVC ABI it compiles the probe with the compiler and arguments given, has clang print
the record and virtual-table layouts, and compares those of the exported classes with the
documented order. With --packing it compiles the probe a second time with OPTION added (a
host's /Zp or a #pragma pack around the headers' #include) and checks that host: the
exported classes as documented, and every class defined in the headers named by --header
(the exported ones, the recorder's, the keyboard manager) with the same members at the same
offsets and the same size as without OPTION, nested records included. The alignment of a
whole object is the host's to choose (a 32-bit class packed to 1 may start anywhere); what
the module's code reads at which offset is not.

With --gcc (mingw-w64) the compiler is g++, which prints no member offsets: every class of the
headers has the same size, and base size, with OPTION as without. The headers' own static
assertions, compiled in both, check that the recorder's classes have no padding the compiler
adds, which a packing could take away.

Exit status 0 when every layout matches, 1 otherwise."""

import argparse
import difflib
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


def record_blocks(dump):
    """{record: [lines]}: each record's whole layout, nested records included, with the
    alignments left out."""
    blocks, current = {}, None
    for line in dump.splitlines():
        heading = re.match(r"\s+0 \| (?:class|struct|union) (\S.*)$", line)
        if heading and current is None:
            current = heading.group(1)
            lines = []
        if current is not None:
            lines.append(re.sub(r"\b(nv)?align=\d+", r"\1align=_", line.rstrip()))
            if line.rstrip().endswith("]"):
                blocks.setdefault(current, lines)
                current = None
    return blocks


def header_classes(headers):
    """The names of the classes and structs the headers define (not those only declared)."""
    names = set()
    for header in headers:
        with open(header, encoding="utf-8") as text:
            names.update(re.findall(r"^\s*(?:class|struct)\s+(?:\w+_API\s+)?(\w+)\b[^;{]*\{",
                                    text.read(), re.M))
    return names


def compile_dump(command, gcc):
    """The compiler's account of the layouts, or None when the probe does not compile."""
    with tempfile.TemporaryDirectory() as work:
        if gcc:
            dump_file = os.path.join(work, "classes")
            command = command + ["-c", "-o", os.devnull, f"-fdump-lang-class={dump_file}"]
        else:
            # The object file goes into the folder too: clang-cl takes "-o -" for a file
            # named -.obj in the current folder. The dumps come on stdout.
            command = command + ["-c", "-o", os.path.join(work, "probe.obj"),
                                 "-Xclang", "-fdump-record-layouts",
                                 "-Xclang", "-fdump-vtable-layouts"]
        run = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             errors="replace", timeout=120)
        if run.returncode != 0:
            print(run.stdout[-4000:])
            print("FAIL: the probe does not compile: " + " ".join(command))
            return None
        if gcc:
            with open(dump_file, encoding="utf-8", errors="replace") as dump:
                return dump.read()
        return run.stdout


def gcc_class_sizes(dump):
    """{class: (size, base size)} from g++'s -fdump-lang-class."""
    return {name: (int(size), int(base)) for name, size, base in re.findall(
        r"^Class (\S.*)\n\s+size=(\d+) align=\d+\n\s+base size=(\d+)", dump, re.M)}


def own_records(records, classes):
    """The records of `records` that are classes of the headers, nested ones by their last
    name."""
    return sorted(name for name in records if name.split("::")[-1] in classes)


def check_packing(reference, packed, classes, failures):
    """Compares the layouts of the headers' classes in two dumps; the records compared."""
    compared = own_records(reference, classes)
    missing = classes - {name.split("::")[-1] for name in compared}
    if missing:
        failures.append("classes of the headers that the probe does not lay out: "
                        + ", ".join(sorted(missing)))
    for name in compared:
        if packed.get(name) != reference[name]:
            if isinstance(reference[name], list) and name in packed:
                difference = "\n".join(difflib.unified_diff(
                    reference[name], packed[name], "without", "with", lineterm="", n=0))
            else:
                difference = f"    (size, base size) {reference[name]} without, " \
                             f"{packed.get(name)} with"
            failures.append(f"{name} with the packing differs:\n{difference}")
    return compared


def check_documented(dump, pointer, check):
    """The exported classes' members and virtual tables as documented."""
    records, tables = record_layouts(dump), vftables(dump)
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
    return records


def main():
    if "--" not in sys.argv:
        sys.exit(__doc__)
    split = sys.argv.index("--")
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--packing", help="the host's packing option")
    parser.add_argument("--header", action="append", default=[],
                        help="a public header whose classes are compared")
    parser.add_argument("--gcc", action="store_true", help="the compiler is mingw-w64's g++")
    args = parser.parse_args(sys.argv[1:split])
    command = sys.argv[split + 1:]
    if not command or (args.gcc and not args.packing):
        sys.exit(__doc__)
    pointer = args.bits // 8
    failures = []

    def check(what, actual, expected):
        if actual != expected:
            failures.append(f"{what}:\n    expected {expected}\n    actual   {actual}")

    packed = compile_dump(command + ([args.packing] if args.packing else []), args.gcc)
    reference = compile_dump(command, args.gcc) if args.packing else packed
    if packed is None or reference is None:
        return 1
    classes = header_classes(args.header)
    if args.gcc:
        compared = check_packing(gcc_class_sizes(reference), gcc_class_sizes(packed), classes,
                                 failures)
    else:
        records = check_documented(packed, pointer, check)
        compared = check_packing(record_blocks(reference), record_blocks(packed), classes,
                                 failures) if args.packing else []

    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        if not args.gcc:
            print(f"layouts as documented ({8 * pointer}-bit): ZORInputDevice "
                  f"{records['ZORInputDevice'][1]} bytes, ZORInputInit "
                  f"{records['ZORInputInit'][1]}, ZORMousePos {records['ZORMousePos'][1]}; "
                  "virtual tables "
                  + "; ".join(f"{h}: {', '.join(s)}" for h, s in TABLES.items())
                  + f"; sink event slot {SINK_EVENT_SLOT}")
        if args.packing:
            print(f"with {args.packing} as without ({8 * pointer}-bit): " + ", ".join(compared))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
