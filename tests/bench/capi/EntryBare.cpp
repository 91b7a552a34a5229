// The entry point where no C runtime start-up code runs (the MSVC-ABI build, linked with
// /entry:zorCapiBenchStart).
#include "CapiBench.h"

#include <BareStart.h>

extern "C" void __cdecl zorCapiBenchStart() {
    runBareProgram(bench::runCapiBench);
}
