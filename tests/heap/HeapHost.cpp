#include "HeapHost.h"

#include "HostClasses.h"
#include "HostHeap.h"

#include <ZORDll/ZORInput.h>

#include <new>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

namespace heaphost {

namespace {

constexpr int kCycles = 1000;

// The C runtime the module links: a host built against the 1.0 headers allocates a device
// with its own global operator new, which only this runtime's heap serves.
#if defined(_MSC_VER)
constexpr char kModuleRuntime[] = "ucrt";
#else
constexpr char kModuleRuntime[] = "msvcrt";
#endif

using hostclasses::AlignedHostDevice;
using hostclasses::HostDevice;
using hostclasses::HostObject;

bool deviceCycle() {
    ZORInputDevice* device = new ZORInputDevice;
    const bool current = ZORInputDevice::GetDevice() == device;
    delete device;
    return current && !ZORInputDevice::GetDevice();
}

bool deviceAsObjectCycle() {
    ZORObject* object = new ZORInputDevice;
    delete object;
    return !ZORInputDevice::GetDevice();
}

bool recordCycle() {
    ZORInputInit* init = new ZORInputInit;
    const bool defaults = init->dwVersion == 100 && init->dwCoopLevel == 6;
    delete init;
    return defaults;
}

bool derivedCycle() {
    HostDevice* device = new HostDevice;
    device->frames[15] = 1;
    ZORObject* object = device;
    delete object;
    return true;
}

bool alignedCycle() {
    AlignedHostDevice* device = new AlignedHostDevice;
    const bool aligned = reinterpret_cast<uintptr_t>(device->matrix) % 64 == 0;
    ZORInputDevice* base = device;
    delete base;
    return aligned;
}

bool hostObjectCycle() {
    ZORObject* object = new HostObject;
    const bool ran = object->Init(nullptr) == 0;
    delete object;
    return ran;
}

bool nothrowCycle() {
    ZORInputDevice* device = new (std::nothrow) ZORInputDevice;
    if (!device)
        return false;
    delete device;
    return true;
}

bool placementCycle() {
    alignas(ZORInputDevice) unsigned char buffer[sizeof(ZORInputDevice)];
    ZORInputDevice* device = new (buffer) ZORInputDevice;
    const bool inBuffer = static_cast<void*>(device) == buffer;
    device->~ZORInputDevice();
    return inBuffer;
}

bool recordArrayCycle() {
    ZORInputInit* records = new ZORInputInit[3];
    const bool defaults = records[2].dwVersion == 100;
    delete[] records;
    return defaults;
}

// What a host built against the 1.0 headers does: its own global operator new allocates,
// the module's deleting destructor frees.
bool legacyCycle() {
    ZORInputDevice* device = ::new ZORInputDevice;
    delete device;
    return true;
}

// Where a case's memory comes from: the module's heap (the host's operators see nothing),
// the host's heap both ways (arrays), or the host's heap for the allocation and the module
// for the free (a 1.0 host).
enum class Source { Module, HostBothWays, HostThenModule };

struct Case {
    const char* name;
    bool (*cycle)();
    Source source;
    const char* onlyWith; // the one host heap the case runs with, or null for every one
};

const Case kCases[] = {
    {"device", deviceCycle, Source::Module, nullptr},
    {"device-as-object", deviceAsObjectCycle, Source::Module, nullptr},
    {"record", recordCycle, Source::Module, nullptr},
    {"derived-device", derivedCycle, Source::Module, nullptr},
    {"aligned-device", alignedCycle, Source::Module, nullptr},
    {"host-object", hostObjectCycle, Source::Module, nullptr},
    {"nothrow-device", nothrowCycle, Source::Module, nullptr},
    {"placement-device", placementCycle, Source::Module, nullptr},
    {"record-array", recordArrayCycle, Source::HostBothWays, nullptr},
    {"legacy-device", legacyCycle, Source::HostThenModule, kModuleRuntime},
};

// Bytes in use in all of the process's heaps.
size_t heapBytesInUse() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    size_t total = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY entry;
        entry.lpData = nullptr;
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

bool heapsValid() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr))
            return false;
    return true;
}

bool countsAsExpected(Source source, const HostCounts& counts) {
    const size_t cycles = kCycles + 1; // with the first one, before the measurement
    switch (source) {
    case Source::Module:
        return counts.allocations == 0 && counts.frees == 0;
    case Source::HostBothWays:
        return counts.allocations == cycles && counts.frees == cycles;
    case Source::HostThenModule:
        return counts.allocations == cycles && counts.frees == 0;
    }
    return false;
}

// Runs a case kCycles times after a first cycle, which lets the process set up whatever it
// sets up once; the heaps must hold as many bytes afterwards as before, unless compareUse is
// false: Wine's heap checks hold on to freed blocks for a while.
bool runCase(const char* heap, const Case& c, bool compareUse) {
    const HostCounts start = hostCounts();
    bool ran = c.cycle();
    const size_t before = heapBytesInUse();
    for (int i = 0; i < kCycles && ran; ++i)
        ran = c.cycle();
    const size_t after = heapBytesInUse();
    const HostCounts end = hostCounts();
    const HostCounts counts = {end.allocations - start.allocations, end.frees - start.frees};
    const bool passed = ran && (before == after || !compareUse) &&
                        countsAsExpected(c.source, counts) && heapsValid();
    printf("%s %s %s: %d cycles, host heap %u allocations %u frees, heaps in use %u -> %u "
           "bytes\n",
           heap, c.name, passed ? "ok" : "FAIL", kCycles, unsigned(counts.allocations),
           unsigned(counts.frees), unsigned(before), unsigned(after));
    fflush(stdout);
    return passed;
}

} // namespace

int runHeapHost(int argc, char** argv) {
    int first = 1;
    const bool compareUse = !(argc > 1 && strcmp(argv[1], "--delayed-frees") == 0);
    if (!compareUse)
        ++first;
    int failures = 0;
    for (int i = first; i < argc; ++i) {
        if (!useHostHeap(argv[i])) {
            printf("%s FAIL: cannot allocate from this heap\n", argv[i]);
            ++failures;
            continue;
        }
        for (const Case& c : kCases)
            if (!c.onlyWith || strcmp(c.onlyWith, argv[i]) == 0)
                failures += runCase(argv[i], c, compareUse) ? 0 : 1;
    }
    printf("%s\n", failures ? "heap host: FAILED" : "heap host: ok");
    fflush(stdout);
    return failures ? 1 : 0;
}

} // namespace heaphost
