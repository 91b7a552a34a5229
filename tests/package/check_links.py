#!/usr/bin/env python3
"""Checks every local link of the documents in a package: each Markdown and HTML file under
ROOT, every link and image that names no scheme. The file or folder it names must exist inside
ROOT, and an anchor must name a heading of the Markdown file it points into, or an id or name
of the HTML file.

  check_links.py ROOT

Exit status 0 when every link resolves, 1 otherwise, with a line for each one that does not."""

import html.parser
import os
import re
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs"))
from page_anchors import github_anchor  # noqa: E402

FENCE = re.compile(r"^\s*(```|~~~)")
CODE_SPAN = re.compile(r"`+[^`]*`+")
HEADING = re.compile(r"^#{1,6}\s+(.*?)\s*#*\s*$")
INLINE_LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE_LINK = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s.*)?$")
HTML_ANCHOR = re.compile(r"<a\s+(?:id|name)=\"([^\"]+)\"")


def markdown_lines(path, blank_code_spans=True):
    """The lines of a Markdown file outside its fenced code blocks, with code spans blanked
    unless asked to keep them (a heading's anchor keeps their text, as GitHub's does)."""
    fenced = False
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            if FENCE.match(line):
                fenced = not fenced
                continue
            if not fenced:
                yield number, CODE_SPAN.sub("", line) if blank_code_spans else line


def markdown_links(path):
    for number, line in markdown_lines(path):
        for pattern in (INLINE_LINK, REFERENCE_LINK):
            for target in pattern.findall(line):
                yield number, target


def markdown_anchors(path):
    """The anchors GitHub gives the file's headings, and those of its own HTML anchors."""
    anchors, seen = set(), {}
    for _, line in markdown_lines(path, blank_code_spans=False):
        anchors.update(HTML_ANCHOR.findall(CODE_SPAN.sub("", line)))
        heading = HEADING.match(line)
        if heading:
            anchor = github_anchor(heading.group(1))
            repeats = seen.get(anchor, 0)
            seen[anchor] = repeats + 1
            anchors.add(f"{anchor}-{repeats}" if repeats else anchor)
    return anchors


class HtmlFile(html.parser.HTMLParser):
    """The links (href and src) and the anchors (id and name) of an HTML file."""

    def __init__(self, path):
        super().__init__(convert_charrefs=True)
        self.links, self.anchors = [], set()
        with open(path, encoding="utf-8", errors="replace") as text:
            self.feed(text.read())

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value is None:
                continue
            if name in ("href", "src"):
                self.links.append((self.getpos()[0], value))
            elif name == "id" or (name == "name" and tag == "a"):
                self.anchors.add(value)


class Package:
    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.html = {}

    def anchors(self, path):
        if path.endswith(".md"):
            return markdown_anchors(path)
        if path.endswith(".html"):
            if path not in self.html:
                self.html[path] = HtmlFile(path)
            return self.html[path].anchors
        return None

    def problem(self, source, target):
        """What is wrong with a link from the file source, or None."""
        parts = urllib.parse.urlsplit(target)
        if parts.scheme or parts.netloc:
            return None
        path = urllib.parse.unquote(parts.path)
        where = os.path.realpath(os.path.join(os.path.dirname(source), path)) if path else source
        if os.path.commonpath([where, self.root]) != self.root:
            return "leads out of the package"
        if not os.path.exists(where):
            return "names no file of the package"
        if parts.fragment:
            anchors = self.anchors(where) if os.path.isfile(where) else None
            if anchors is not None and urllib.parse.unquote(parts.fragment) not in anchors:
                return f"names no anchor '{parts.fragment}' of {os.path.relpath(where, self.root)}"
        return None

    def links(self, path):
        if path.endswith(".md"):
            return markdown_links(path)
        if path.endswith(".html"):
            self.anchors(path)
            return self.html[path].links
        return []


def broken_links(root):
    package = Package(root)
    broken = []
    for folder, folders, files in os.walk(package.root):
        folders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            for line, target in package.links(path):
                problem = package.problem(path, target)
                if problem:
                    broken.append(f"{os.path.relpath(path, package.root)}:{line}: {target} "
                                  f"{problem}")
    return broken


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    broken = broken_links(sys.argv[1])
    for line in broken:
        print(line)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
