#!/usr/bin/env python3
"""Fails when an enumerator in the API reference has no comment: Doxygen warns about every
other undocumented public member, but not about enumerators."""

import glob
import os
import sys
import xml.etree.ElementTree as ElementTree


def described(element):
    return any("".join(element.find(part).itertext()).strip()
               for part in ("briefdescription", "detaileddescription")
               if element.find(part) is not None)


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


def main():
    missing = undocumented_enumerators(sys.argv[1])
    for line in missing:
        print(line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
