#!/usr/bin/env python3
"""Doxygen's input filter for the Markdown documents: gives every section heading (below the
page's title) the anchor GitHub gives it, prefixed with the page's name so that anchors are
unique across pages, and points the page's own "(#anchor)" links at them. The documents then
read alike on GitHub and in the reference. Lines are kept one for one, so Doxygen's warnings
name the document's own lines."""

import os
import re
import sys

HEADING = re.compile(r"^(#{2,6})\s+(.*?)\s*$")
LOCAL_LINK = re.compile(r"\]\(#([A-Za-z0-9_-]+)\)")


def github_anchor(title):
    title = re.sub(r"[`*_]", "", title).strip().lower()
    return re.sub(r"\s", "-", re.sub(r"[^\w\s-]", "", title))


def filtered(lines, page):
    fenced = False
    seen = {}
    for line in lines:
        if line.lstrip().startswith("```"):
            fenced = not fenced
        if not fenced:
            heading = HEADING.match(line)
            if heading:
                # A repeated title gets -1, -2 and so on, as on GitHub.
                anchor = github_anchor(heading.group(2))
                repeats = seen.get(anchor, 0)
                seen[anchor] = repeats + 1
                anchor = f"{anchor}-{repeats}" if repeats else anchor
                line = f"{line.rstrip()} {{#{page}-{anchor}}}\n"
            line = LOCAL_LINK.sub(lambda link: f"](#{page}-{link.group(1)})", line)
        yield line


def main():
    path = sys.argv[1]
    page = re.sub(r"[^A-Za-z0-9]", "-", os.path.splitext(os.path.basename(path))[0].lower())
    with open(path, encoding="utf-8") as document:
        sys.stdout.writelines(filtered(document, page))


if __name__ == "__main__":
    main()
