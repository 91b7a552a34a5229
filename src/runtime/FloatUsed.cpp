// clang refers to _fltused from each object using floating point; msvcrt's import library lacks it.
extern "C" int _fltused = 0;
