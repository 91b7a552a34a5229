#!/usr/bin/env python3
"""Fails when the API reference leaves something out that Doxygen itself does not warn about:
an enumerator without a comment, or a public header without its own description; or when it
shows the module's own namespace, zordll, which the headers declare only for layouts.

  check_reference.py XML_DIR HEADERS_DIR

HEADERS_DIR holds the headers the reference was made from, as a host's include folder does."""

import glob
import os
import sys
import xml.etree.ElementTree as ElementTree


def described(element):
    return any("".join(element.find(part).itertext()).strip()
               for part in ("briefdescription", "detaileddescription")
               if element.find(part) is not None)


def compounds(xml_dir):
    for path in sorted(glob.glob(os.path.join(xml_dir, "*.xml"))):
        yield from ElementTree.parse(path).iter("compounddef")


def undocumented_enumerators(xml_dir):
    missing = []
    for path in sorted(glob.glob(os.path.join(xml_dir, "*.xml"))):
        for enum in ElementTree.parse(path).iter("memberdef"):
            if enum.get("kind") != "enum":
                continue
            for value in enum.iter("enumvalue"):
                if not described(value):
                    location = enum.find("location")
                    missing.append(f"{location.get('file')}: enumerator "
                                   f"{enum.findtext('name')}::{value.findtext('name')} "
                                   "is not documented")
    return missing


def undescribed_headers(xml_dir, headers_dir):
    headers = sorted(os.path.relpath(path, headers_dir).replace(os.sep, "/")
                     for path in glob.glob(os.path.join(headers_dir, "**", "*.h"), recursive=True))
    files = {compound.find("location").get("file"): compound for compound in compounds(xml_dir)
             if compound.get("kind") == "file"}
    return [f"{header}: the header has no description (a \\file comment with a \\brief)"
            for header in headers if header not in files or not described(files[header])]


def internal_compounds(xml_dir):
    return [f"{compound.findtext('compoundname')}: the module's own, not part of the interface"
            for compound in compounds(xml_dir)
            if compound.findtext("compoundname").split("::")[0] == "zordll"]


def main():
    xml_dir, headers_dir = sys.argv[1:3]
    missing = (undocumented_enumerators(xml_dir) + undescribed_headers(xml_dir, headers_dir) +
               internal_compounds(xml_dir))
    for line in missing:
        print(line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
