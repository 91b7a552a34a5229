// The walk through a session file that builds the input of each poll.
#pragma once

#include "Command.h"

#include <ZORDll/replay/ZORReplay.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>

namespace zorreplay {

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

// Longest line a session file may have, in characters.
constexpr std::size_t kMaxLineLength = 4096;

// Reads a session line by line, keeping only the current line, applies each command to a
// fresh state and hands every poll to the visitor. Returns "NAME:LINE: expected ..." for the
// first malformed line (the visitor has seen the polls before it), else an empty string.
std::string walkSession(std::istream& in, const std::string& name, SessionVisitor& visitor);

// The same walk, one poll or window message at a time. After a malformed line it goes on
// with the next one, so that a check can report every problem.
class SessionReader {
public:
    enum Status { Poll, Message, Malformed, End };

    explicit SessionReader(std::istream& in);
    ~SessionReader();
    // Makes the next poll (state() and line() give its input and line), hands out the next
    // window message (message(), with the state as it is at it), or reports the next
    // malformed line (line() and problem()).
    Status next();
    // Makes the rest of the current poll command's polls at once, leaving the state as
    // making them one by one would; for a walk that no longer looks at each poll.
    void skipPolls();
    const SessionState& state() const { return m_state; }
    std::uint64_t line() const { return m_line; }
    const std::string& problem() const { return m_problem; }
    const Command& message() const { return m_message; }

private:
    class LineReader;
    Status readLine();

    std::unique_ptr<LineReader> m_lines;
    SessionState m_state;
    std::uint64_t m_line = 0;
    std::string m_problem;
    Command m_message;
    std::uint32_t m_pollsLeft = 0; // of the current poll command
    std::uint32_t m_every = 0;     // its wait after each poll
    bool m_polled = false;         // a poll was made and its wheel and wait are still due
    bool m_broken = false;         // reading failed: nothing more can be read
};

} // namespace zorreplay
