// Built only where the toolchain has no C++ runtime library (the MSVC-ABI build): the global
// operator new and delete, called by the module's class operators and by the deleting
// destructors of classes without operators of their own. Memory comes from the C runtime the
// program or DLL links, the Universal C Runtime.
#include <new>

#include <malloc.h>
#include <stdlib.h>

extern "C" __declspec(dllimport) int __cdecl _callnewh(size_t size);

namespace {

// As MSVC's own operator new: when memory runs out, the new handler (_set_new_handler) may
// free some and the allocation is tried again; null once there is no handler, or it gives up.
template <typename Allocate> void* allocateOrNull(size_t size, Allocate allocate) noexcept {
    const size_t bytes = size ? size : 1; // a distinct block also for size 0
    for (;;) {
        if (void* block = allocate(bytes))
            return block;
        if (!_callnewh(bytes))
            return nullptr;
    }
}

void* plain(size_t size) noexcept {
    return allocateOrNull(size, [](size_t bytes) { return malloc(bytes); });
}

void* aligned(size_t size, std::align_val_t alignment) noexcept {
    return allocateOrNull(size, [alignment](size_t bytes) {
        return _aligned_malloc(bytes, static_cast<size_t>(alignment));
    });
}

// Without exceptions there is no std::bad_alloc to throw: the program ends, as a C++ runtime
// built without exceptions ends it.
void* orAbort(void* block) noexcept {
    if (!block)
        abort();
    return block;
}

} // namespace

void* operator new(size_t size) {
    return orAbort(plain(size));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return plain(size);
}

void operator delete(void* block) noexcept {
    free(block);
}

void* operator new(size_t size, std::align_val_t alignment) {
    return orAbort(aligned(size, alignment));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return aligned(size, alignment);
}

void operator delete(void* block, std::align_val_t) noexcept {
    _aligned_free(block);
}
