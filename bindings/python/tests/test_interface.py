"""The binding is the headers' C interface: every function declared with the same argument
types, every constant with the same value, and the library's own messages in its errors."""

import ctypes
import os
import re

import pytest

import zordll
from zordll import _library, sim
from conftest import INCLUDE

# The C types of the headers, as the binding declares them.
C_TYPES = {
    "int32_t": ctypes.c_int32, "uint32_t": ctypes.c_uint32, "uint8_t": ctypes.c_uint8,
    "uint64_t": ctypes.c_uint64, "uintptr_t": _library.c_uintptr, "intptr_t": _library.c_intptr,
    "ZORDllSimWindowProcedure": _library.WINDOW_PROCEDURE,
}
STRUCTURES = {"ZORDllInputInfo": _library.InputInfo, "ZORDllEvent": _library.CEvent,
              "ZORDllMouseState": _library.MouseState, "ZORDllTransition": _library.CTransition,
              "ZORDllReplayPoll": _library.ReplayPoll}
DECLARATION = re.compile(r"ZORDLL_C_API\s+(.*?)\s*ZORDLL_C_CALL\s+(\w+)\s*\(([^)]*)\)\s*;", re.S)


def header(name):
    path = next(path for path in (os.path.join(folder, "ZORDll", name) for folder in INCLUDE)
                if os.path.exists(path))
    with open(path, encoding="utf-8") as text:
        return text.read()


def ctype(declared):
    """The ctypes type of a C type such as `const uint8_t**` or `ZORDllEvent*`."""
    declared = re.sub(r"\bconst\b|\s+", "", declared)
    if declared in C_TYPES:
        return C_TYPES[declared]
    base, stars = declared.rstrip("*"), declared.count("*")
    pointers = {"void": ctypes.c_void_p, "char": ctypes.c_char_p, "ZORDllInput": _library.H,
                "ZORDllReplay": _library.H}
    if base in pointers or base in STRUCTURES:
        pointed, stars = pointers.get(base) or STRUCTURES[base], stars - (base in pointers)
    else:
        pointed = C_TYPES[base]
    for _ in range(stars):
        pointed = ctypes.POINTER(pointed)
    return pointed


def code(text):
    """The text without its comments and preprocessor lines."""
    text = re.sub(r"/\*.*?\*/|//[^\n]*", "", text, flags=re.S)
    return re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)


def declarations(text):
    for result, name, parameters in DECLARATION.findall(code(text)):
        arguments = [] if parameters.strip() == "void" else [
            ctype(re.sub(r"\w+$", "", parameter.strip())) for parameter in parameters.split(",")]
        yield name, ctype(result), arguments


@pytest.mark.parametrize("name, table", [("zordll.h", _library.INTERFACE),
                                         ("sim/zordll_sim.h", _library.SIMULATION)])
def test_every_function_is_declared_as_the_header_declares_it(name, table):
    declared = {function: (result, arguments)
                for function, result, arguments in declarations(header(name))}
    bound = {function: (result, arguments) for function, result, arguments in table}
    assert len(declared) > 20
    assert sorted(bound) == sorted(declared)
    for function, (result, arguments) in declared.items():
        assert bound[function] == (result, arguments), function


def enumerators(text):
    return {name: int(value, 0)
            for name, value in re.findall(r"^\s*ZORDLL_(\w+)\s*=\s*(-?(?:0x)?[0-9A-Fa-f]+)\s*,?",
                                          text, re.M)}


@pytest.mark.parametrize("kind, prefix", [(zordll.Result, ""), (zordll.EventCode, "EVENT_"),
                                          (zordll.Modifier, "MOD_"), (zordll.Button, "BUTTON_"),
                                          (zordll.Key, "KEY_"), (zordll.Device, "DEVICE_")])
def test_every_constant_has_the_headers_value(kind, prefix):
    values = enumerators(header("zordll.h"))
    expected = {name[len(prefix):]: value for name, value in values.items()
                if name.startswith(prefix) and not name.endswith("_CAPACITY") and
                (prefix or name.split("_")[0] in ("OK", "MORE", "NONE", "END", "ERROR"))}
    assert expected
    assert {member.name: member.value for member in kind} == expected


def test_the_flags_and_bounds_have_the_headers_values():
    values = enumerators(header("zordll.h"))
    named = {name: value for name, value in values.items()
             if name.startswith("INPUT_") or name.endswith("_CAPACITY")}
    assert len(named) >= 6
    assert {name: getattr(zordll, name) for name in named} == named


def test_the_structures_have_the_headers_sizes():
    # What the module's own static assertions fix (src/capi/Input.cpp, the sim header's layout).
    pointer = ctypes.sizeof(ctypes.c_void_p)
    assert ctypes.sizeof(_library.InputInfo) == 24 + 2 * pointer
    assert [ctypes.sizeof(s) for s in (_library.CEvent, _library.MouseState, _library.CTransition,
                                       _library.ReplayPoll)] == [20, 20, 24, 32]


def test_an_error_carries_the_librarys_message():
    with pytest.raises(zordll.ZORDllError) as failure:
        zordll.Input(None, None)
    assert failure.value.result == zordll.Result.ERROR_INIT
    assert failure.value.text == zordll.message(zordll.Result.ERROR_INIT)
    assert failure.value.text == "the devices could not be opened"
    assert "zordll_input_create: the devices could not be opened (-4)" == str(failure.value)


def test_the_version_is_the_headers():
    version = re.search(r'ZORDLL_VERSION_STRING "([0-9.]+)"', header("ZORVersion.h"))
    assert zordll.version() == version.group(1)


def test_a_closed_input_is_refused(desktop):
    keys_and_mouse = zordll.Input(sim.create_window(), sim.instance())
    keys_and_mouse.close()
    keys_and_mouse.close()
    with pytest.raises(zordll.ZORDllError):
        keys_and_mouse.poll()
