// The heap behind the host program's own global operator new and delete: one of the heaps a
// Windows host allocates from, chosen at run time, with counts of what went through it.
#pragma once

#include <stddef.h>

namespace heaphost {

// Puts the named heap behind the global operators: "ucrt" (ucrtbase.dll's malloc, as in an
// MSVC 2015 or later /MD host), "msvcrt" (msvcrt.dll's, as in a mingw-w64 host) or
// "private" (a heap of the program's own, as a /MT host's static C runtime or a /MDd host's
// debug heap). False for another name or when the DLL is missing. Called while no block
// of the previous heap is in use.
bool useHostHeap(const char* name);

struct HostCounts {
    size_t allocations;
    size_t frees;
};

// What went through the global operators since the last useHostHeap.
HostCounts hostCounts();

} // namespace heaphost
