/*
 * Counts heap allocations by bumping one atomic counter in the replaced operator new, with malloc
 * and free underneath.
 */
#include "CountedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> g_allocations{0};
}

long allocationsMade() {
    return g_allocations.load();
}

void* operator new(std::size_t size) {
    ++g_allocations;
    // malloc(0) may return null, so size 0 asks for 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
