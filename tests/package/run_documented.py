#!/usr/bin/env python3
"""Runs the commands the documents of an unpacked archive give a user, as a user types them:
each shell block marked for the archive, in a folder of its own that holds nothing but a copy
of the archive's folder, with bash stopping at the first command that fails.

  run_documented.py --work DIR [--wine PYTHON|RUN_WINE.PY|ARGUMENTS...] FOLDER

FOLDER is the unpacked archive's folder, ZORDll-VERSION-KIND. Every Markdown file in it is
read. A fenced block whose language is sh, bash or shell must say who runs it:

  ```sh archive=KINDS   run here, in an archive of one of KINDS, a comma-separated list of
                        linux, mingw-win32, mingw-win64, msvc-win32, msvc-win64, src (the
                        source archive) and the groups mingw, msvc, windows and all (the five
                        binary archives)
  ```sh checkout        a command for a checkout of the source tree: not run here

A block "```output" right after a run block holds the last lines its standard output must end
with. With --wine, the command `wine` runs a Windows program through that runner (python,
script and its arguments, separated by "|"), as tests/e2e/run_wine.py runs one on a desktop of
its own. Nothing from the environment names other packages to the commands.

Exit status 0 when every block ran and printed what it says, 1 otherwise."""

import argparse
import os
import re
import shlex
import shutil
import stat
import subprocess
import sys

FENCE = re.compile(r"^(```|~~~)\s*(.*?)\s*$")
SHELLS = {"sh", "bash", "shell"}
BINARY = {"linux", "mingw-win32", "mingw-win64", "msvc-win32", "msvc-win64"}
KINDS = BINARY | {"src"}
GROUPS = {"mingw": {"mingw-win32", "mingw-win64"}, "msvc": {"msvc-win32", "msvc-win64"},
          "windows": BINARY - {"linux"}, "all": BINARY}
NAME = re.compile(r"^ZORDll-\d+\.\d+\.\d+-(linux|mingw-win32|mingw-win64|msvc-win32|msvc-win64|src)")
# What would point the commands at something other than the archive.
SCRUBBED = ("CMAKE_PREFIX_PATH", "CMAKE_TOOLCHAIN_FILE", "ZORDll_DIR", "PKG_CONFIG_PATH",
            "PKG_CONFIG_LIBDIR", "PKG_CONFIG_SYSROOT_DIR", "LD_LIBRARY_PATH", "WINEPATH",
            "CPATH", "CPLUS_INCLUDE_PATH", "LIBRARY_PATH")
TIMEOUT = 900


class Block:
    def __init__(self, document, line, info, text):
        self.document, self.line, self.text = document, line, text
        words = info.split()
        self.language = words[0] if words else ""
        self.marks = words[1:]
        self.output = None

    def where(self):
        return f"{self.document}:{self.line}"


def blocks(path, name):
    """The fenced blocks of a Markdown file, each run block with the output block after it."""
    found, open_at, info, body = [], None, "", []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            fence = FENCE.match(line)
            if open_at is None and fence:
                open_at, info, body = number, fence.group(2), []
            elif open_at is not None and fence and not fence.group(2):
                block = Block(name, open_at, info, "".join(body))
                if block.language == "output" and found and found[-1].language in SHELLS:
                    found[-1].output = block.text
                else:
                    found.append(block)
                open_at = None
            elif open_at is not None:
                body.append(line)
    return [block for block in found if block.language in SHELLS]


def kinds_of(block):
    """The archive kinds a shell block runs in, or an error; an empty set for checkout."""
    if block.marks == ["checkout"]:
        return set()
    if len(block.marks) == 1 and block.marks[0].startswith("archive="):
        kinds = set()
        for kind in block.marks[0][len("archive="):].split(","):
            if kind not in KINDS and kind not in GROUPS:
                return f"names no archive kind '{kind}'"
            kinds |= GROUPS.get(kind, {kind})
        return kinds
    return "says neither archive=KINDS nor checkout after its language"


def wine_shim(folder, runner):
    """A folder with a `wine` that runs a program through the runner."""
    os.makedirs(folder, exist_ok=True)
    shim = os.path.join(folder, "wine")
    with open(shim, "w") as script:
        script.write("#!/bin/sh\nexec " + " ".join(shlex.quote(part) for part in runner) +
                     ' "$@"\n')
    os.chmod(shim, os.stat(shim).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)
    return folder


def run_block(block, archive, folder, env):
    """None when the block ran and printed what it says, else what went wrong."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "home"))
    place = os.path.join(folder, "here")
    shutil.copytree(archive, os.path.join(place, os.path.basename(archive)), symlinks=True)
    with open(os.path.join(folder, "commands.sh"), "w") as script:
        script.write(block.text)
    try:
        result = subprocess.run(["bash", "-e", "-o", "pipefail", os.path.join(folder, "commands.sh")],
                                cwd=place, env=dict(env, HOME=os.path.join(folder, "home")),
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, errors="replace",
                                timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return f"did not end within {TIMEOUT} s"
    out = result.stdout.replace("\r\n", "\n")
    transcript = f"--- stdout:\n{out[-3000:]}--- stderr:\n{result.stderr[-3000:]}"
    if result.returncode != 0:
        return f"exit status {result.returncode}\n{transcript}"
    if block.output is not None:
        expected = block.output.rstrip("\n").splitlines()
        printed = [line.rstrip() for line in out.rstrip("\n").splitlines()]
        if printed[-len(expected):] != [line.rstrip() for line in expected]:
            return f"does not end with the output the document shows:\n{block.output}{transcript}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--work", required=True, help="a folder for the blocks' folders")
    parser.add_argument("--wine", help="the runner of Windows programs, separated by '|'")
    parser.add_argument("folder", help="the unpacked archive's folder")
    args = parser.parse_args()
    archive = os.path.abspath(args.folder)
    name = NAME.match(os.path.basename(archive))
    if not name:
        sys.exit(f"{archive} is not an archive's folder (ZORDll-VERSION-KIND)")
    kind = name.group(1)

    env = {key: value for key, value in os.environ.items() if key not in SCRUBBED}
    shutil.rmtree(args.work, ignore_errors=True)
    if args.wine:
        shims = wine_shim(os.path.join(args.work, "bin"), args.wine.split("|"))
        env["PATH"] = shims + os.pathsep + env.get("PATH", "")

    failures, ran = [], 0
    documents = sorted(os.path.relpath(os.path.join(folder, file), archive)
                       for folder, _, files in os.walk(archive)
                       for file in files if file.endswith(".md"))
    for document in documents:
        for block in blocks(os.path.join(archive, document), document):
            kinds = kinds_of(block)
            if isinstance(kinds, str):
                failures.append(f"{block.where()}: the {block.language} block {kinds}")
                continue
            if kind not in kinds:
                continue
            ran += 1
            folder = os.path.join(args.work, f"{ran:02d}-{re.sub(r'[^A-Za-z0-9]+', '-', document)}")
            problem = run_block(block, archive, folder, env)
            if problem:
                failures.append(f"{block.where()}: the commands\n{block.text}{problem}")
            else:
                print(f"ok {block.where()}")
    for failure in failures:
        print(f"FAIL {failure}")
    print(f"{ran} blocks of commands run as written in {os.path.basename(archive)}, "
          f"{len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
