#!/usr/bin/env python3
"""Packs a folder into a release archive that depends on nothing but the files' contents:
every entry in the order of its name, with the one time given, mode 644 or 755 (executables,
folders) and no owner; a .zip deflated, a .tar.gz with its symbolic links kept. The same
folder always gives the same bytes.

  pack.py --mtime SECONDS ARCHIVE FOLDER

The archive holds the folder itself, under its own name."""

import argparse
import gzip
import io
import os
import stat
import sys
import tarfile
import time
import zipfile


def entries(folder):
    """Every path below folder's parent that belongs to it, folders before their contents,
    in the order of the names."""
    top = os.path.basename(os.path.normpath(folder))
    parent = os.path.dirname(os.path.abspath(folder))
    yield top
    for current, folders, files in os.walk(folder):
        folders.sort()
        relative = os.path.relpath(current, parent)
        names = sorted(folders + files)
        for name in names:
            yield os.path.join(relative, name)


def mode_of(path):
    info = os.lstat(path)
    if stat.S_ISLNK(info.st_mode):
        return 0o777
    executable = stat.S_ISDIR(info.st_mode) or info.st_mode & stat.S_IXUSR
    return 0o755 if executable else 0o644


def pack_zip(archive, parent, names, mtime):
    stamp = time.gmtime(max(mtime, 315532800))[:6]  # a zip's clock starts in 1980
    with zipfile.ZipFile(archive, "w") as out:
        for name in names:
            path = os.path.join(parent, name)
            if os.path.islink(path):
                raise SystemExit(f"pack.py: {name} is a symbolic link, which a zip cannot hold")
            directory = os.path.isdir(path)
            info = zipfile.ZipInfo(name + "/" if directory else name, date_time=stamp)
            info.create_system = 3  # Unix, so that the modes are kept
            info.external_attr = ((stat.S_IFDIR if directory else stat.S_IFREG) |
                                  mode_of(path)) << 16
            if directory:
                out.writestr(info, b"")
            else:
                info.compress_type = zipfile.ZIP_DEFLATED
                with open(path, "rb") as data:
                    out.writestr(info, data.read(), compresslevel=9)


def pack_tar_gz(archive, parent, names, mtime):
    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as out:
        for name in names:
            info = out.gettarinfo(os.path.join(parent, name), arcname=name)
            info.mtime, info.mode = mtime, mode_of(os.path.join(parent, name))
            info.uid = info.gid = 0
            info.uname = info.gname = ""
            if info.isfile():
                with open(os.path.join(parent, name), "rb") as data:
                    out.addfile(info, data)
            else:
                out.addfile(info)
    with open(archive, "wb") as file:
        with gzip.GzipFile(filename="", mode="wb", fileobj=file, mtime=mtime,
                           compresslevel=9) as out:
            out.write(buffer.getvalue())


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--mtime", type=int, required=True, help="the files' time, in seconds")
    parser.add_argument("archive", help="ARCHIVE.zip or ARCHIVE.tar.gz")
    parser.add_argument("folder")
    args = parser.parse_args()
    parent = os.path.dirname(os.path.abspath(args.folder))
    names = list(entries(args.folder))
    if args.archive.endswith(".zip"):
        pack_zip(args.archive, parent, names, args.mtime)
    elif args.archive.endswith(".tar.gz"):
        pack_tar_gz(args.archive, parent, names, args.mtime)
    else:
        sys.exit(f"pack.py: {args.archive} is neither a .zip nor a .tar.gz")
    return 0


if __name__ == "__main__":
    sys.exit(main())
