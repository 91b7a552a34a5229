#!/usr/bin/env python3
"""Checks the paths of the source tree that a package's documents cite: each code span of its
Markdown files that names a path below one of the source tree's top folders (tests/unit,
src/events/DealMouse.cpp, cmake/toolchain-msvc-*.cmake) must name a file or folder of the
package, at its top or below share/doc/ZORDll as the documents lie there, or else one of the
source tree, and then the paragraph, list item or table row that cites it must say that it is
in the source archive ("source archive").

  check_cited_paths.py PACKAGE SOURCE_TREE

Exit status 0 when every such path is found where its document says, 1 otherwise, with a line
for each one that is not."""

import glob
import os
import re
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`([^`\s]+)`")
PATH = re.compile(r"^[\w.*-]+(/[\w.*-]*)+$")
STARTS_PART = re.compile(r"^\s*([-*]\s|\d+\.\s|\|)")
DOCUMENTS = "share/doc/ZORDll"
# Folders of the source tree that are made, not kept: nothing of them is in the source archive.
MADE = {"build"}


def parts(path):
    """The paragraphs, list items and table rows of a Markdown file outside its fenced code
    blocks, each as (first line number, text)."""
    found, lines, start, fenced = [], [], 0, False
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if fenced:
                continue
            if not line.strip() or STARTS_PART.match(line):
                if lines:
                    found.append((start, " ".join(lines)))
                lines = []
            if line.strip():
                if not lines:
                    start = number
                lines.append(line.strip())
    if lines:
        found.append((start, " ".join(lines)))
    return found


def exists(root, path):
    return bool(glob.glob(os.path.join(root, path)))


def problems(package, tree):
    tops = {name for name in os.listdir(tree) if os.path.isdir(os.path.join(tree, name))} - MADE
    found = []
    for folder, folders, files in os.walk(package):
        folders.sort()
        for name in sorted(files):
            if not name.endswith(".md"):
                continue
            document = os.path.join(folder, name)
            where = os.path.relpath(document, package)
            for line, text in parts(document):
                for path in CODE_SPAN.findall(text):
                    if not PATH.match(path) or path.split("/")[0] not in tops:
                        continue
                    if exists(package, path) or exists(os.path.join(package, DOCUMENTS), path):
                        continue
                    if not exists(tree, path):
                        found.append(f"{where}:{line}: {path} is neither in the package nor in "
                                     f"the source tree")
                    elif "source archive" not in text:
                        found.append(f"{where}:{line}: {path} is only in the source archive, "
                                     f"which the text does not say")
    return found


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    found = problems(sys.argv[1], sys.argv[2])
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
