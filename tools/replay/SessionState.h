// The input a session has set up so far, and the walk through a session file that builds it.
#pragma once

#include "Command.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>

namespace zorreplay {

// What the next poll reads. Everything but the wheel stays as set until changed.
struct SessionState {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::array<std::uint8_t, 256> vk{}; // the virtual-key bytes GetKeyboardState answers
    std::bitset<256> scan;              // the scan codes the keyboard device reports down
    std::int32_t wheel = 0;             // the next poll's wheel turn, cleared by the poll
    std::uint32_t tick = 0;             // GetTickCount, wrapping past 2^32
    std::uint64_t elapsed = 0;          // milliseconds since the start, across wraps
    std::uint64_t polls = 0;            // polls made, the current one included

    // Applies any command but poll; returns why it cannot be applied, or an empty string.
    std::string apply(const Command& command);
    void wait(std::uint32_t ms);
};

// Calls visit(code) for each code whose byte differs between a and b.
template <typename Visit>
void forEachDifference(const std::array<std::uint8_t, 256>& a,
                       const std::array<std::uint8_t, 256>& b, Visit visit) {
    constexpr std::size_t kRun = 8; // compared at once
    for (std::size_t run = 0; run < a.size(); run += kRun) {
        if (std::memcmp(&a[run], &b[run], kRun) == 0)
            continue;
        for (std::size_t code = run; code < run + kRun; ++code)
            if (a[code] != b[code])
                visit(code);
    }
}

// Receives the polls of a walk.
class SessionVisitor {
public:
    virtual void poll(const SessionState& input, std::uint64_t line) = 0;

protected:
    ~SessionVisitor() = default;
};

// Longest line a session file may have, in characters.
constexpr std::size_t kMaxLineLength = 4096;

// Reads a session line by line, keeping only the current line, applies each command to a
// fresh state and hands every poll to the visitor. Returns "NAME:LINE: expected ..." for the
// first malformed line (the visitor has seen the polls before it), else an empty string.
std::string walkSession(std::istream& in, const std::string& name, SessionVisitor& visitor);

} // namespace zorreplay
