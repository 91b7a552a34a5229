#!/usr/bin/env python3
"""Checks the export tables of the MSVC-ABI DLLs: every public and protected member of the
exported classes is there under MSVC's decoration, with its access and, on 32-bit, the
__thiscall convention, and no name is in the Itanium form (_Z...) that g++ gives. Also checks
that both DLLs import their C runtime as MSVC 2015 and later link it, from the Universal C
Runtime's api-ms-win-crt-* sets, and nothing from msvcrt.dll.

  check_exports.py --readobj llvm-readobj --bits 32 ZORDll.dll TalUtil.dll

Exit status 0 when both tables are as expected, 1 otherwise."""

import argparse
import re
import subprocess
import sys

# (class, member, access, overloads). Access: public, protected, virtual (public virtual),
# static (public static), protected-static-data. Pure virtual functions have no body, so they
# are not exported (ZORObject's Init, Release and Clear).
ZORDLL = [
    ("ZORObject", "ZORObject", "public", 2), ("ZORObject", "operator=", "public", 1),
    ("ZORObject", "~ZORObject", "virtual", 1), ("ZORObject", "DebugMSG", "protected", 1),
    ("ZORInputInit", "ZORInputInit", "public", 2), ("ZORInputInit", "operator=", "public", 1),
    ("ZORInputInit", "~ZORInputInit", "virtual", 1),
    ("ZORMousePos", "operator=", "public", 1),
    ("ZORInputDevice", "ZORInputDevice", "public", 2),
    ("ZORInputDevice", "operator=", "public", 1), ("ZORInputDevice", "~ZORInputDevice", "virtual", 1),
    ("ZORInputDevice", "Init", "virtual", 1), ("ZORInputDevice", "Release", "virtual", 1),
    ("ZORInputDevice", "Clear", "virtual", 1), ("ZORInputDevice", "GetDevice", "static", 1),
] + [("ZORInputDevice", name, "public", 1) for name in (
    "IsInit", "GetWnd", "GetInstance", "GainKeyBoardState", "IsDown", "IsKeyDown",
    "GetKeyStatePtr", "KeyAcquire", "KeyUnAcquire", "SetKeyboardLevel", "GainMouseState",
    "GainInputState", "MouseAcquire", "MouseUnAcquire", "SetMouseLevel", "SetMouseMode",
    "IsMouseAbs", "GetMousePos", "IsMSDown", "GetCursorPos", "GetMousePrecision",
    "SetMousePrecision", "stopmouseAcquire", "resumemouseAcquire", "DealMouse",
    "IsFullEndDoubleButtonDown")] + [
    ("ZORInputDevice", name, "protected", 1) for name in ("CreateDevice", "InitKeyBoard", "InitMouse")
] + [("ZORInputDevice", "sm_pDevice", "protected-static-data", 1)]
# Since 1.1: the class operators that keep the objects a host creates on the module's heap,
# static and __cdecl (plain, nothrow, placement, aligned, aligned nothrow).
ZORDLL += [(cls, operator, "static", 5) for cls in ("ZORObject", "ZORInputInit")
           for operator in ("operator new", "operator delete")]
TALUTIL = [("CKBManager", "CKBManager", "public", 1), ("CKBManager", "Refresh", "public", 1),
           ("CKBManager", "KeyState", "public", 2), ("CKBManager", "IsDown", "public", 1),
           ("CKBManager", "OnWindowMessage", "public", 1),
           ("CKBManager", "IsWindowMessageMode", "public", 1),
           ("CKBManager", "EndWindowMessageMode", "public", 1)]
# Since 1.2: the transitions of the message-fed mode and its settings.
TALUTIL += [("CKBManager", name, "public", 1) for name in (
    "WaitingTransitions", "PeekTransition", "NextTransition", "DroppedTransitions",
    "SetExtraButtons", "ExtraButtons", "ObserveTransitions")]
# Since 1.3: polls made from the window's messages.
TALUTIL += [("CKBManager", name, "public", 1) for name in (
    "SetFrameFromMessages", "FrameFromMessages")]
# Since 1.2.1: the recorder's link to a keyboard manager, a C function with the same plain name
# in every build, so that the recorder of either C++ ABI finds it; since 1.3, the input module's
# link for polls made from the window's messages, likewise.
TALUTIL_C = ["CKBFollowManager", "CKBAskFrame", "CKBTakeTransition"]
# Since 1.3: the key events, sticky keys and text of the message-fed mode; and the functions
# the module, the recorder and the replay library of the same version take them through.
TALUTIL += [("CKBManager", name, "public", 1) for name in (
    "SetKeyEvents", "KeyEvents", "SetStickyKeys", "StickyKeys", "SetTextInput", "TextInput",
    "DroppedKeyEvents")]
TALUTIL_C += ["CKBFollowKeyEvents", "CKBWaitingSteps", "CKBNextKeyEvent", "CKBAddTappedKeys",
              "CKBReplayKeyEvent"]
# Virtual tables an MSVC host's inline code may refer to.
VFTABLES = ["ZORObject", "ZORInputInit", "ZORInputDevice"]

# Full names as MSVC decorates them, for a few members.
EXACT = {
    32: ["?DealMouse@ZORInputDevice@@QAEJXZ", "?sm_pDevice@ZORInputDevice@@1PAV1@A",
         "?GetDevice@ZORInputDevice@@SAPAV1@XZ", "??0ZORInputInit@@QAE@XZ"],
    64: ["?DealMouse@ZORInputDevice@@QEAAJXZ", "?sm_pDevice@ZORInputDevice@@1PEAV1@EA",
         "?GetDevice@ZORInputDevice@@SAPEAV1@XZ", "??0ZORInputInit@@QEAA@XZ"],
}
EXACT[32] += ["??2ZORObject@@SAPAXI@Z", "??3ZORObject@@SAXPAX@Z", "??2ZORInputInit@@SAPAXI@Z",
              "??3ZORInputInit@@SAXPAX@Z"]
EXACT[64] += ["??2ZORObject@@SAPEAX_K@Z", "??3ZORObject@@SAXPEAX@Z",
              "??2ZORInputInit@@SAPEAX_K@Z", "??3ZORInputInit@@SAXPEAX@Z"]

# The decoration after "Class@@": access and kind, then (for members with a this pointer)
# the const qualifier of this and the calling convention: __thiscall (E) on 32-bit; on 64-bit
# the __ptr64 marker (E) before the qualifier and __cdecl (A) after it.
ACCESS = {"public": "Q", "protected": "I", "virtual": "U", "static": "S"}


def decoration(member, cls):
    if member == cls:
        return f"??0{cls}@@"
    if member == "~" + cls:
        return f"??1{cls}@@"
    if member == "operator=":
        return f"??4{cls}@@"
    if member == "operator new":
        return f"??2{cls}@@"
    if member == "operator delete":
        return f"??3{cls}@@"
    return f"?{member}@{cls}@@"


def kind_pattern(access, bits):
    if access == "protected-static-data":
        return "1"
    if access == "static":
        return "SA"
    return ACCESS[access] + ("[AB]E" if bits == 32 else "E[AB]A")


def exports(readobj, dll):
    out = subprocess.run([readobj, "--coff-exports", dll], stdout=subprocess.PIPE, text=True,
                         check=True, timeout=60).stdout
    return [name for name in re.findall(r"^\s*Name: (\S+)$", out, re.M)]


def c_runtime_failures(readobj, dll):
    out = subprocess.run([readobj, "--coff-imports", dll], stdout=subprocess.PIPE, text=True,
                         check=True, timeout=60).stdout
    imported = [name.lower() for name in re.findall(r"^\s*Name: (\S+\.dll)$", out, re.M)]
    failures = [f"{dll}: imports {name}" for name in imported if name.startswith("msvcr")]
    if not any(name.startswith("api-ms-win-crt-") for name in imported):
        failures.append(f"{dll}: no import from the Universal C Runtime: {imported}")
    return failures


def check_dll(names, members, bits, dll):
    failures = []
    for cls, member, access, overloads in members:
        prefix = decoration(member, cls)
        found = [n for n in names if n.startswith(prefix)]
        right = [n for n in found if re.match(kind_pattern(access, bits), n[len(prefix):])]
        if len(right) != overloads or len(found) != overloads:
            failures.append(f"{dll}: {cls}::{member} ({access}, {overloads}): found {found}")
    itanium = [n for n in names if n.startswith("_Z") or n.startswith("__Z")]
    if itanium:
        failures.append(f"{dll}: Itanium names: {itanium}")
    return failures


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--readobj", required=True)
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("zordll")
    parser.add_argument("talutil")
    args = parser.parse_args()
    module, talutil = exports(args.readobj, args.zordll), exports(args.readobj, args.talutil)
    failures = check_dll(module, ZORDLL, args.bits, "ZORDll.dll")
    failures += check_dll(talutil, TALUTIL, args.bits, "TalUtil.dll")
    failures += [f"ZORDll.dll: no virtual table of {cls}" for cls in VFTABLES
                 if f"??_7{cls}@@6B@" not in module]
    failures += [f"ZORDll.dll: no {name}" for name in EXACT[args.bits] if name not in module]
    failures += [f"TalUtil.dll: no {name}" for name in TALUTIL_C if name not in talutil]
    failures += c_runtime_failures(args.readobj, args.zordll)
    failures += c_runtime_failures(args.readobj, args.talutil)
    for failure in failures:
        print("FAIL " + failure)
    if not failures:
        print(f"exports as expected ({args.bits}-bit): {len(module)} names in ZORDll.dll, "
              f"{len(talutil)} in TalUtil.dll, none in the Itanium form; C runtime: the UCRT")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
