// Built only where the toolchain has no C++ runtime library (the MSVC-ABI build): the
// deleting destructors in the virtual tables of ZORObject, ZORInputDevice and ZORInputInit
// call operator delete. Memory is given back to the C library the module links, msvcrt.dll.
#include <new>

#include <stdlib.h>

void operator delete(void* block) noexcept {
    free(block);
}
