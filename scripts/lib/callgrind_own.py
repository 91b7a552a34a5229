"""The instructions a shared library executes itself, from a callgrind output file.

    callgrind_own.py [--per WHAT] OUT_FILE LIBRARY COUNT [EXCLUDED...]

Counts, for every function of the object file whose name contains LIBRARY, its own
instructions plus the inclusive cost of the calls it makes into other object files (the C
library's memset, for instance), except calls into an object file whose name contains one of
EXCLUDED: the platform and the host's code, which the library does not own. Prints the total
and each function's share, divided by COUNT, "per WHAT" ("per frame" by default). Only what
callgrind collected is counted, so run it with --toggle-collect on the library's entry points
to count their calls alone.
"""

import collections
import re
import sys

# "(id) name" defines a compressed name, "(id)" refers to it again.
NAME = re.compile(r"^\((\d+)\)(?: (.*))?$")


class Names:
    def __init__(self):
        self.known = {}

    def read(self, text):
        match = NAME.match(text)
        if not match:
            return text
        key, name = match.groups()
        if name is not None:
            self.known[key] = name
        return self.known[key]


def own_instructions(path, library, excluded):
    """The library's own instructions by function name."""
    objects, functions = Names(), Names()
    obj = fn = callee_obj = None
    in_call = False
    costs = collections.Counter()

    def ours(name):
        return name is not None and library in name

    def foreign(name):
        return name is not None and any(part in name for part in excluded)

    with open(path) as data:
        for line in data:
            line = line.rstrip("\n")
            if line.startswith("ob="):
                obj = objects.read(line[3:])
            elif line.startswith("fn="):
                fn = functions.read(line[3:])
                callee_obj = None
            elif line.startswith("cob="):
                callee_obj = objects.read(line[4:])
            elif line.startswith("cfn="):
                functions.read(line[4:])
            elif line.startswith("calls="):
                in_call = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                fields = line.split()
                cost = int(fields[1]) if len(fields) > 1 else 0
                if in_call:
                    target = callee_obj or obj
                    if ours(obj) and not ours(target) and not foreign(target):
                        costs[fn] += cost
                    in_call = False
                    callee_obj = None
                elif ours(obj):
                    costs[fn] += cost
    return costs


def main(argv):
    per = "frame"
    if argv[1:2] == ["--per"] and len(argv) > 2:
        per, argv = argv[2], argv[:1] + argv[3:]
    if len(argv) < 4:
        sys.exit(__doc__)
    count = int(argv[3])
    costs = own_instructions(argv[1], argv[2], argv[4:])
    total = sum(costs.values())
    print(f"{total} instructions, {total / count:.1f} per {per}")
    for name, cost in costs.most_common():
        print(f"  {cost / count:7.1f}  {name}")


if __name__ == "__main__":
    main(sys.argv)
