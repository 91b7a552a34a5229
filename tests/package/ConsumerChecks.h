// What every consumer checks besides its platform's events: the version macros match the
// package it was built against, and the sink's table is laid out as the module calls it.
#pragma once

#include <ZORDll/ZORInput.h>
#include <ZORDll/ZORVersion.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace consumer {

inline bool versionMatches(const char* packageVersion) {
    char macros[32];
    std::snprintf(macros, sizeof macros, "%d.%d.%d", ZORDLL_VERSION_MAJOR, ZORDLL_VERSION_MINOR,
                  ZORDLL_VERSION_PATCH);
    const bool ok = std::strcmp(macros, packageVersion) == 0 &&
                    std::strcmp(ZORDLL_VERSION_STRING, packageVersion) == 0;
    if (!ok)
        std::fprintf(stderr, "version macros %s, package %s\n", macros, packageVersion);
    return ok;
}

// The table entry a virtual member function has, from its pointer to member. gcc and clang
// (Itanium C++ ABI, on Linux and with mingw) represent one as 1 + the entry's byte offset.
template <class Member> std::ptrdiff_t tableEntry(Member member) {
    struct {
        std::uintptr_t function;
        std::ptrdiff_t adjustment;
    } bits;
    static_assert(sizeof member == sizeof bits, "a pointer to member of the Itanium C++ ABI");
    std::memcpy(&bits, &member, sizeof bits);
    if ((bits.function & 1) == 0)
        return -1; // not virtual: the address of the function itself
    return static_cast<std::ptrdiff_t>((bits.function - 1) / sizeof(void*));
}

// OnInputMessage is the third entry; the virtual destructor comes after it.
inline bool sinkTableAsCalled() {
    const std::ptrdiff_t first = tableEntry(&ZORInputSink::HostOperation1);
    const std::ptrdiff_t second = tableEntry(&ZORInputSink::HostOperation2);
    const std::ptrdiff_t third = tableEntry(&ZORInputSink::OnInputMessage);
    const bool ok = first == 0 && second == 1 && third == 2;
    if (!ok)
        std::fprintf(stderr, "sink table entries %td %td %td, not 0 1 2\n", first, second, third);
    return ok;
}

} // namespace consumer
