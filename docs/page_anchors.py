#!/usr/bin/env python3
"""Doxygen's input filter for the Markdown documents: gives every section heading (below the
page's title) the anchor GitHub gives it, prefixed with the page's name so that anchors are
unique across pages, and points the page's own "(#anchor)" links, and its "(page.md#anchor)"
links to other pages, at them. The documents then read alike on GitHub and in the reference.
Lines are kept one for one, so Doxygen's warnings name the document's own lines."""

import os
import re
import sys

HEADING = re.compile(r"^(#{2,6})\s+(.*?)\s*$")
LOCAL_LINK = re.compile(r"\]\(#([A-Za-z0-9_-]+)\)")
OTHER_PAGE_LINK = re.compile(r"\]\(([A-Za-z0-9_.-]+)\.md#([A-Za-z0-9_-]+)\)")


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
            # A section of another page: its anchor, as that page's filter names it.
            line = OTHER_PAGE_LINK.sub(
                lambda link: f"](#{page_name(link.group(1))}-{link.group(2)})", line)
        yield line


def page_name(file_name):
    """The page's prefix of its anchors, from the name of its file without .md."""
    return re.sub(r"[^A-Za-z0-9]", "-", file_name.lower())


def main():
    path = sys.argv[1]
    page = page_name(os.path.splitext(os.path.basename(path))[0])
    with open(path, encoding="utf-8") as document:
        sys.stdout.writelines(filtered(document, page))


if __name__ == "__main__":
    main()
