// The entry point where no C runtime start-up code runs (the MSVC-ABI build, linked with
// /entry:zorHostStart).
#include "Host.h"

#include <BareStart.h>

extern "C" void __cdecl zorHostStart() {
    runBareProgram(winhost::runHost);
}
