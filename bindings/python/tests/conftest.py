"""What the binding's tests share: where the headers and the examples are (the repository's, or
an unpacked archive's: ZORDLL_INCLUDE and ZORDLL_EXAMPLES), and a fresh simulated desktop for
every test that drives it."""

import os

import pytest

from zordll import sim

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
# The include folders, separated as PATH is: the archive's, or the source's and the build's.
INCLUDE = os.environ.get("ZORDLL_INCLUDE", os.path.join(SOURCE, "include")).split(os.pathsep)
EXAMPLES = os.environ.get("ZORDLL_EXAMPLES", os.path.join(SOURCE, "examples"))


@pytest.fixture
def desktop():
    """A fresh simulated desktop; the window procedure is taken away afterwards."""
    sim.reset()
    yield
    sim.set_window_procedure(None)
