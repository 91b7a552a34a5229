// Found before libstdc++'s own by the MSVC-ABI toolchain (clang-msvc.cmake). The libstdc++
// headers come from mingw-w64's g++, whose configuration turns on mingw-w64's own printf
// (__USE_MINGW_ANSI_STDIO) in every file that includes one of them, <new> included. That
// printf lives in a library the toolchain does not link; the C runtime's own, the Universal
// C Runtime's, serves instead, as it does for an MSVC host.
#include_next <bits/os_defines.h>
#undef __USE_MINGW_ANSI_STDIO
#define __USE_MINGW_ANSI_STDIO 0
