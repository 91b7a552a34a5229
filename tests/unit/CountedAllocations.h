// Heap allocations counted by replacing the program's global allocation functions, which the
// module's own calls reach too. CountedAllocations.cpp replaces them for the whole program, so
// it goes into a test program of its own.
#pragma once

// How many allocations the program has made so far.
long allocationsMade();
