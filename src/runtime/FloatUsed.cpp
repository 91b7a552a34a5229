// clang makes every object that uses floating point refer to _fltused, which the MSVC C runtime
// defines but msvcrt.dll's import library does not.
extern "C" int _fltused = 0;
