#!/usr/bin/env python3
"""Compiles HeaderCheck.cpp, a host's translation unit that uses every public member of the
installed headers, with clang-cl in MSVC mode under each set of options a host may choose,
and links it with lld-link against the import libraries: /W4 /permissive- with /std:c++14
and /std:c++17, UNICODE, WIN32_LEAN_AND_MEAN with NOMINMAX, NO_STRICT, /Zp1, /Zp2 and /Zp4,
/Gz and /Gv on 32-bit, /Gv on 64-bit. With --language c the source is C (the C interface's
header): compiled with /W4 alone, /Zp1, /Zp2 and /Zp4, /Gz and /Gv on 32-bit, /Gv on 64-bit.
Every compile and every link (/debug, as a host's debug build links) must succeed without a
single warning or message.

  check_headers.py --clang-cl CLANG-CL --lld-link LLD-LINK --bits 32 --work DIR
                   [--compile-option OPTION]... [--link-option OPTION]... [--language c] SOURCE

Exit status 0 when every variant compiled and linked silently, 1 otherwise."""

import argparse
import concurrent.futures
import os
import subprocess
import sys

COMMON = ["/nologo", "/c", "/W4", "/WX", "/permissive-", "/GR-", "/MD", "/std:c++17"]
# A C source (--language c): the C interface's header, with the options that change a C host's
# calls and layouts.
C_COMMON = ["/nologo", "/c", "/W4", "/WX", "/MD"]
C_VARIANTS = {
    32: {"c": [], "stdcall": ["/Gz"], "vectorcall": ["/Gv"], "zp1": ["/Zp1"], "zp2": ["/Zp2"],
         "zp4": ["/Zp4"]},
    64: {"c": [], "vectorcall": ["/Gv"], "zp1": ["/Zp1"], "zp2": ["/Zp2"], "zp4": ["/Zp4"]},
}
VARIANTS = {
    32: {"c++17": [], "c++14": ["/std:c++14"], "unicode": ["/DUNICODE", "/D_UNICODE"],
         "lean": ["/DWIN32_LEAN_AND_MEAN", "/DNOMINMAX"], "no-strict": ["/DNO_STRICT"],
         "stdcall": ["/Gz"], "vectorcall": ["/Gv"], "zp1": ["/Zp1"], "zp2": ["/Zp2"],
         "zp4": ["/Zp4"]},
    64: {"c++17": [], "c++14": ["/std:c++14"], "unicode": ["/DUNICODE", "/D_UNICODE"],
         "lean": ["/DWIN32_LEAN_AND_MEAN", "/DNOMINMAX"], "no-strict": ["/DNO_STRICT"],
         "vectorcall": ["/Gv"], "zp1": ["/Zp1"], "zp2": ["/Zp2"], "zp4": ["/Zp4"]},
}


def run(command):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True, errors="replace", timeout=120)
    return result.returncode, result.stdout.strip()


def check_variant(args, name, options):
    """None when the variant compiled and linked silently, else what went wrong."""
    obj = os.path.join(args.work, f"{name}.obj")
    exe = os.path.join(args.work, f"{name}.exe")
    common, source = (C_COMMON, f"/Tc{args.source}") if args.language == "c" else \
        (COMMON, f"/Tp{args.source}")
    status, output = run([args.clang_cl, *common, *args.compile_option, *options, source,
                          f"/Fo{obj}"])
    if status != 0 or output:
        return f"compile ({' '.join(options) or 'defaults'}): status {status}\n{output}"
    status, output = run([args.lld_link, "/nologo", "/WX", "/debug", "/subsystem:console",
                          "/entry:zorHeaderCheck", *args.link_option, obj, f"/out:{exe}"])
    if status != 0 or output:
        return f"link ({' '.join(options) or 'defaults'}): status {status}\n{output}"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--clang-cl", required=True)
    parser.add_argument("--lld-link", required=True)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--work", required=True, help="directory for the objects and programs")
    parser.add_argument("--compile-option", action="append", default=[])
    parser.add_argument("--link-option", action="append", default=[])
    parser.add_argument("--language", choices=("c++", "c"), default="c++")
    parser.add_argument("source")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    variants = (C_VARIANTS if args.language == "c" else VARIANTS)[args.bits]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        results = dict(zip(variants, pool.map(lambda name: check_variant(args, name, variants[name]),
                                              variants)))
    failures = {name: problem for name, problem in results.items() if problem}
    for name, problem in failures.items():
        print(f"FAIL {name}: {problem}")
    if not failures:
        print(f"{len(variants)} variants compiled and linked without a message ({args.bits}-bit): "
              + ", ".join(variants))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
