// The entry point where no C runtime start-up code runs (the MSVC-ABI build, linked with
// /entry:zorBenchStart).
#include "WineBench.h"

#include <BareStart.h>

extern "C" void __cdecl zorBenchStart() {
    runBareProgram(bench::runBench);
}
