#!/usr/bin/env python3
"""Runs a compile or a link of the MSVC-ABI build so that what it makes names no folder of the
machine it runs on, wherever the source and build trees lie (cmake/ZORDllReproducible.cmake).

  msvc-launcher.py compile --source TREE=NAME --build TREE=NAME -- COMPILER ARGUMENTS...
  msvc-launcher.py link --tree BUILD_TREE -- COMPILER ARGUMENTS...

compile: clang names the types of an anonymous namespace after a hash of the source file's
path as it is given, and records its own command line, paths and all, in every object's
CodeView types (the LF_STRING_ID of its LF_BUILDINFO), which -ffile-prefix-map does not reach;
lld-link copies both into the PDB. So the source file is given by its path from the folder
the compile runs in, whose way up into the source tree -ffile-prefix-map maps to the source
tree's NAME, and once the compiler has written the object (-o), each TREE in its type strings
is replaced by its NAME, the build tree's first, and the object is laid out again.

link: lld-link puts its own command line into the PDB, and the libraries and the PDB by the
paths it was given. Every argument that names a path in BUILD_TREE names it relative to the
folder the link runs in instead; the PDB roots such paths in /pdbsourcepath.

Exit status: the compiler's, or 1 when the object cannot be rewritten."""

import os
import struct
import subprocess
import sys
import zlib

LF_STRING_ID = 0x1605
DEBUG_TYPES = b".debug$T"
SECTION_HEADER = struct.Struct("<8sIIIIIIHHI")
CV_SIGNATURE = 4
SYMBOL_SIZE = 18
IMAGE_SYM_CLASS_STATIC = 3


class ObjectError(Exception):
    pass


def remapped_types(data, maps):
    """The .debug$T section with its strings remapped, or None when nothing changed."""
    if len(data) < 4 or struct.unpack_from("<I", data)[0] != CV_SIGNATURE:
        raise ObjectError("the .debug$T section is not CodeView")
    out, at, changed = [data[:4]], 4, False
    while at < len(data):
        length, kind = struct.unpack_from("<HH", data, at)
        record = data[at:at + 2 + length]
        if kind == LF_STRING_ID:
            text = record[8:].split(b"\0", 1)[0]
            new = text
            for old, replacement in maps:
                new = new.replace(old, replacement)
            if new != text:
                changed = True
                body = record[4:8] + new + b"\0"
                pad = (-(len(body) + 4)) % 4
                body += bytes(0xF0 | (pad - n) for n in range(pad))
                record = struct.pack("<HH", len(body) + 2, kind) + body
        out.append(record)
        at += 2 + length
    return b"".join(out) if changed else None


def describe_section(image, symbols_at, section, contents):
    """The length and the checksum (LLVM's: a CRC-32 started at 0 and not inverted) in the
    auxiliary record of the section's own symbol."""
    count = struct.unpack_from("<I", image, 12)[0]
    n = 0
    while n < count:
        at = symbols_at + n * SYMBOL_SIZE
        number, _, storage, aux = struct.unpack_from("<hHBB", image, at + 12)
        if number == section and storage == IMAGE_SYM_CLASS_STATIC and aux:
            checksum = zlib.crc32(contents, 0xFFFFFFFF) ^ 0xFFFFFFFF
            struct.pack_into("<I", image, at + SYMBOL_SIZE, len(contents))
            struct.pack_into("<I", image, at + SYMBOL_SIZE + 8, checksum)
            return
        n += 1 + aux


def rewrite_object(path, maps):
    """Replaces the object's .debug$T section by its remapped strings; the data after it moves."""
    with open(path, "rb") as file:
        image = bytearray(file.read())
    machine, sections, _, symbols_at, _, optional, _ = struct.unpack_from("<HHIIIHH", image)
    if machine == 0 and sections == 0xFFFF:
        raise ObjectError("a big object (/bigobj), which this does not lay out")
    table = 20 + optional
    headers = [list(SECTION_HEADER.unpack_from(image, table + n * SECTION_HEADER.size))
               for n in range(sections)]
    rewritten = []
    for n, header in enumerate(headers):
        if header[0].rstrip(b"\0") != DEBUG_TYPES:
            continue
        size, start = header[3], header[4]
        new = remapped_types(bytes(image[start:start + size]), maps)
        if new is None:
            continue
        delta = len(new) - size
        image[start:start + size] = new
        for other in headers:
            for field in (4, 5, 6):  # raw data, relocations, line numbers
                if other[field] > start:
                    other[field] += delta
        header[3] = len(new)
        if symbols_at > start:
            symbols_at += delta
        rewritten.append((n, new))
    struct.pack_into("<I", image, 8, symbols_at)
    for n, header in enumerate(headers):
        SECTION_HEADER.pack_into(image, table + n * SECTION_HEADER.size, *header)
    for n, contents in rewritten:
        describe_section(image, symbols_at, n + 1, contents)
    with open(path, "wb") as file:
        file.write(image)


def output_of(arguments):
    for n, argument in enumerate(arguments[:-1]):
        if argument == "-o":
            return arguments[n + 1]
    raise ObjectError("the compile names no output (-o)")


def relative_source(command, tree, name):
    """The command with the file it compiles (-c FILE) given from the folder it runs in, and
    that way into the source tree mapped to its name."""
    at = command.index("-c") + 1
    source = command[at]
    if not os.path.isabs(source) or os.path.commonpath([source, tree]) != tree:
        return command
    up = os.path.relpath(tree)
    return (command[:at] + [os.path.relpath(source)] + command[at + 1:] +
            [f"-ffile-prefix-map={up}={name}"])


def compile_step(source, build, command):
    command = relative_source(command, *source)
    result = subprocess.run(command).returncode
    if result != 0:
        return result
    maps = [(tree.encode(), name.encode()) for tree, name in (build, source)]
    try:
        rewrite_object(output_of(command), maps)
    except (ObjectError, struct.error) as problem:
        print(f"msvc-launcher.py: {output_of(command)}: {problem}", file=sys.stderr)
        return 1
    return 0


def link_step(tree, command):
    tree = os.path.abspath(tree)
    here = os.getcwd()

    def relative(argument):
        at = argument.find(tree)
        if at == -1:
            return argument
        path = argument[at:]
        return argument[:at] + os.path.relpath(path, here)

    return subprocess.run([relative(argument) for argument in command]).returncode


def main():
    arguments = sys.argv[1:]
    if len(arguments) < 3 or arguments[0] not in ("compile", "link") or "--" not in arguments:
        sys.exit(__doc__)
    split = arguments.index("--")
    options, command = arguments[1:split], arguments[split + 1:]
    if arguments[0] == "link":
        if len(options) != 2 or options[0] != "--tree":
            sys.exit(__doc__)
        return link_step(options[1], command)
    if options[::2] != ["--source", "--build"] or len(options) != 4 or "-c" not in command:
        sys.exit(__doc__)
    source, build = (tuple(value.split("=", 1)) for value in options[1::2])
    return compile_step(source, build, command)


if __name__ == "__main__":
    sys.exit(main())
