// The start of a program where no C runtime start-up code runs (the MSVC-ABI build): the
// program's entry point, named with /entry:, calls this with the function that stands for
// its main.
#pragma once

// Gets the arguments and exits with what `program` returns. The Universal C Runtime sets
// itself up when it is loaded; the arguments come from its own parser, the one its start-up
// code gives main, and exit flushes the streams.
[[noreturn]] void runBareProgram(int (*program)(int argc, char** argv));
