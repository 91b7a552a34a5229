/*
 * Replaces the program's global operator new and delete with versions that call through one pair
 * of function pointers, g_allocate and g_release. useHostHeap points the pair at a DLL's malloc
 * and free or at a private Win32 heap, and restarts the counts. The operators all end in allocate
 * and release, the over-aligned ones by way of allocateAligned and releaseAligned, so one pair of
 * counters sees every form. A block does not remember its heap: release hands it to whichever heap
 * is current.
 */
#include "HostHeap.h"

#include <windows.h>

#include <new>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace heaphost {

namespace {

using Allocate = void*(__cdecl*)(size_t);
using Release = void(__cdecl*)(void*);

HANDLE g_privateHeap = nullptr;

void* __cdecl privateAllocate(size_t size) {
    return HeapAlloc(g_privateHeap, 0, size);
}

void __cdecl privateRelease(void* block) {
    HeapFree(g_privateHeap, 0, block);
}

// The program's own C runtime until useHostHeap chooses.
Allocate g_allocate = malloc;
Release g_release = free;
HostCounts g_counts = {0, 0};

// GetProcAddress's result, as the function type it is (through void*: FARPROC is another).
template <typename Function> Function exported(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

bool useRuntime(const char* dll) {
    // The module handle is not freed, so the DLL stays loaded while g_allocate and g_release point
    // into it.
    const HMODULE runtime = LoadLibraryA(dll);
    if (!runtime)
        return false;
    const auto allocate = exported<Allocate>(runtime, "malloc");
    const auto release = exported<Release>(runtime, "free");
    // Both functions are checked before either is stored, so a failure keeps the previous pair
    // whole instead of mixing one heap's malloc with another's free.
    if (!allocate || !release)
        return false;
    g_allocate = allocate;
    g_release = release;
    return true;
}

bool usePrivateHeap() {
    // Created on the first request and kept, so choosing "private" again goes on with the same
    // heap.
    if (!g_privateHeap)
        g_privateHeap = HeapCreate(0, 0, 0);
    g_allocate = privateAllocate;
    g_release = privateRelease;
    return g_privateHeap != nullptr;
}

} // namespace

bool useHostHeap(const char* name) {
    g_counts = {0, 0};
    if (strcmp(name, "ucrt") == 0)
        return useRuntime("ucrtbase.dll");
    if (strcmp(name, "msvcrt") == 0)
        return useRuntime("msvcrt.dll");
    return strcmp(name, "private") == 0 && usePrivateHeap();
}

HostCounts hostCounts() {
    return g_counts;
}

namespace {

void* allocate(size_t size) noexcept {
    // operator new must return a non-null pointer even for size 0, but malloc(0) may return null,
    // which orAbort would take for a failure.
    void* block = g_allocate(size ? size : 1);
    if (block)
        ++g_counts.allocations;
    return block;
}

void release(void* block) noexcept {
    // Deleting null is legal and allocated nothing; counting it would put frees out of step with
    // allocations.
    if (!block)
        return;
    ++g_counts.frees;
    g_release(block);
}

// An over-aligned block inside a larger one, whose start is kept just before it.
void* allocateAligned(size_t size, std::align_val_t alignment) noexcept {
    const uintptr_t align = static_cast<uintptr_t>(alignment);
    char* start = static_cast<char*>(allocate(size + align + sizeof(void*)));
    if (!start)
        return nullptr;
    // Leaves room for the pointer, then rounds up to the alignment. With 8-byte pointers, align 64
    // and start 0x1010, the sum is 0x1057 and the block begins at 0x1040, with start kept at
    // 0x1038.
    const uintptr_t at =
        (reinterpret_cast<uintptr_t>(start) + sizeof(void*) + align - 1) & ~(align - 1);
    reinterpret_cast<void**>(at)[-1] = start;
    return reinterpret_cast<void*>(at);
}

void releaseAligned(void* block) noexcept {
    // Works only on blocks from allocateAligned: the word before any other block is not a start
    // pointer.
    if (block)
        release(static_cast<void**>(block)[-1]);
}

// The throwing forms of new may not return null, so running out of memory ends the program here
// instead of throwing std::bad_alloc.
void* orAbort(void* block) {
    if (!block)
        abort();
    return block;
}

} // namespace

} // namespace heaphost

// The host's global operators: every form, so that no other definition is linked in.
void* operator new(size_t size) {
    return heaphost::orAbort(heaphost::allocate(size));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return heaphost::allocate(size);
}

void operator delete(void* block) noexcept {
    heaphost::release(block);
}

void operator delete(void* block, size_t) noexcept {
    heaphost::release(block);
}

void* operator new(size_t size, std::align_val_t alignment) {
    return heaphost::orAbort(heaphost::allocateAligned(size, alignment));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return heaphost::allocateAligned(size, alignment);
}

void operator delete(void* block, std::align_val_t) noexcept {
    heaphost::releaseAligned(block);
}

void* operator new[](size_t size) {
    return heaphost::orAbort(heaphost::allocate(size));
}

void operator delete[](void* block) noexcept {
    heaphost::release(block);
}

void operator delete[](void* block, size_t) noexcept {
    heaphost::release(block);
}
