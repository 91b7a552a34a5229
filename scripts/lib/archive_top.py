#!/usr/bin/env python3
"""Writes the files at the top of a release archive's folder, named as the archive is
(ZORDll-VERSION-KIND): the licence, and README.md for that archive from the template
docs/archive-readme.md.in.

  archive_top.py --source SOURCE_DIR FOLDER

In the template, the lines between "<!-- only KIND... -->" and "<!-- end -->" are kept only in
the archives of those kinds (linux, mingw, msvc, windows), "<!-- README.md: HEADING -->" is the
section of the repository's README under that heading ("HEADING (code)": its first fenced
block alone), its links to the documents and examples leading to the archive's copies, and
@NAME@ is one of the archive's own words: VERSION, ARCHIVE (the folder's name), BITS,
OTHER_BITS (Windows: the other bitness), PROCESSOR, TRIPLET (mingw-w64's), VS_PLATFORM (Visual
Studio's), and on Linux GLIBC, GLIBCXX
and GCC, the newest symbol versions of the C and C++ libraries that the
archive's programs and libraries need, and the GCC whose libstdc++ has them."""

import argparse
import os
import re
import shutil
import subprocess
import sys

NAME = re.compile(r"^ZORDll-(\d+\.\d+\.\d+)-(linux|mingw|msvc)-(\w+)$")
ONLY = re.compile(r"^<!-- only ((?:\w+ ?)+) -->$")
END = "<!-- end -->"
INCLUDE = re.compile(r"^<!-- README\.md: (#+ .*?)( \(code\))? -->$")
COMMENT = re.compile(r"\A<!--.*?-->\n", re.S)
WORD = re.compile(r"@([A-Z_]+)@")
DOCUMENT_LINK = re.compile(r"\]\(((?:docs|examples)/|CHANGELOG\.md)")
# The GCC release whose libstdc++ first has each GLIBCXX_3.4.N symbol version.
GCC_OF_GLIBCXX = {28: "10", 29: "11", 30: "12", 31: "13.1", 32: "13.2", 33: "14"}


class TemplateError(Exception):
    pass


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def newest_symbol_versions(folder):
    """The newest GLIBC_ and GLIBCXX_ versions the ELF files of bin/ and lib/ need."""
    newest = {"GLIBC": "0", "GLIBCXX": "0"}
    for sub in ("bin", "lib"):
        for name in sorted(os.listdir(os.path.join(folder, sub))):
            path = os.path.join(folder, sub, name)
            if os.path.islink(path) or not os.path.isfile(path):
                continue
            with open(path, "rb") as file:
                if file.read(4) != b"\x7fELF":
                    continue
            symbols = subprocess.run(["objdump", "-T", path], stdout=subprocess.PIPE, text=True,
                                     check=True).stdout
            for library, version in re.findall(r"\b(GLIBC|GLIBCXX)_(\d+(?:\.\d+)+)\b", symbols):
                if version_key(version) > version_key(newest[library]):
                    newest[library] = version
    return newest


def words_of(folder):
    name = os.path.basename(os.path.normpath(folder))
    match = NAME.match(name)
    if not match:
        raise TemplateError(f"{name} is not an archive's folder name (ZORDll-VERSION-KIND)")
    version, kind, rest = match.groups()
    words = {"VERSION": version, "ARCHIVE": name}
    if kind == "linux":
        words.update(PROCESSOR=rest, BITS="64" if rest.endswith("64") else "32")
        newest = newest_symbol_versions(folder)
        words.update(GLIBC=newest["GLIBC"], GLIBCXX=newest["GLIBCXX"])
        patch = int(newest["GLIBCXX"].split(".")[-1])
        if not newest["GLIBCXX"].startswith("3.4.") or patch not in GCC_OF_GLIBCXX:
            raise TemplateError(f"no GCC known for GLIBCXX_{newest['GLIBCXX']}")
        words["GCC"] = GCC_OF_GLIBCXX[patch]
    else:
        bits = rest.replace("win", "")
        processor = "x86_64" if bits == "64" else "i686"
        words.update(BITS=bits, OTHER_BITS="32" if bits == "64" else "64", PROCESSOR=processor,
                     TRIPLET=f"{processor}-w64-mingw32",
                     VS_PLATFORM="x64" if bits == "64" else "Win32")
    return kind, words


def section(readme, heading, code_only):
    """The lines of the README under heading, to the next heading of its level or above."""
    level = len(heading.split(" ")[0])
    lines = readme.splitlines(keepends=True)
    starts = [n for n, line in enumerate(lines) if line.rstrip("\n") == heading]
    if len(starts) != 1:
        raise TemplateError(f"README.md has {len(starts)} sections '{heading}'")
    body, fenced = [], False
    for line in lines[starts[0] + 1:]:
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and re.match(rf"#{{1,{level}}} ", line):
            break
        body.append(line)
    text = "".join(body).strip("\n") + "\n"
    # The README's links lead from the repository's top; the archive has the documents and
    # the examples where the repository's are, below share/doc/ZORDll.
    text = DOCUMENT_LINK.sub(r"](share/doc/ZORDll/\1", text)
    if code_only:
        block = re.search(r"^```.*?^```\n", text, re.M | re.S)
        if not block:
            raise TemplateError(f"README.md's '{heading}' has no fenced block")
        return block.group(0)
    return f"{heading}\n\n{text}"


def render(template, readme, kind, words):
    kinds = {kind, "windows"} if kind in ("mingw", "msvc") else {kind}
    out, keep = [], None
    for number, line in enumerate(COMMENT.sub("", template, count=1).splitlines(), 2):
        only = ONLY.match(line)
        include = INCLUDE.match(line)
        if only:
            if keep is not None:
                raise TemplateError(f"line {number}: 'only' inside another")
            keep = bool(kinds & set(only.group(1).split()))
        elif line == END:
            if keep is None:
                raise TemplateError(f"line {number}: 'end' without 'only'")
            keep = None
        elif keep is False:
            continue
        elif include:
            out.append(section(readme, include.group(1), bool(include.group(2))).rstrip("\n"))
        else:
            out.append(line)
    if keep is not None:
        raise TemplateError("an 'only' without its 'end'")

    def word(match):
        if match.group(1) not in words:
            raise TemplateError(f"@{match.group(1)}@ is not a word of {kind} archives")
        return words[match.group(1)]

    text = WORD.sub(word, "\n".join(out).strip("\n") + "\n")
    return re.sub(r"\n{3,}", "\n\n", text)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source", required=True, help="the source tree")
    parser.add_argument("folder", help="the archive's folder, its files installed")
    args = parser.parse_args()
    with open(os.path.join(args.source, "docs", "archive-readme.md.in"), encoding="utf-8") as file:
        template = file.read()
    with open(os.path.join(args.source, "README.md"), encoding="utf-8") as file:
        readme = file.read()
    try:
        kind, words = words_of(args.folder)
        text = render(template, readme, kind, words)
    except TemplateError as problem:
        print(f"archive_top.py: {problem}", file=sys.stderr)
        return 1
    with open(os.path.join(args.folder, "README.md"), "w", encoding="utf-8") as file:
        file.write(text)
    shutil.copyfile(os.path.join(args.source, "LICENSE"), os.path.join(args.folder, "LICENSE"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
