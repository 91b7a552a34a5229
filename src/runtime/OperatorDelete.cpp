// Built only where the toolchain has no C++ runtime library (the MSVC-ABI build): a class
// with a virtual destructor has a deleting destructor in its virtual table, which calls
// operator delete. In the module those are ZORObject, ZORInputDevice and ZORInputInit; a
// host's own classes may have them too. Memory goes back to the C library the program
// links, msvcrt.dll.
#include <new>

#include <stdlib.h>

void operator delete(void* block) noexcept {
    free(block);
}
