// The entry point where no C runtime start-up code runs (the MSVC-ABI build, linked with
// /entry:zorHeapHostStart).
#include "HeapHost.h"

#include <BareStart.h>

extern "C" void __cdecl zorHeapHostStart() {
    runBareProgram(heaphost::runHeapHost);
}
