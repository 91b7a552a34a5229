// Reads one line of a session file. The format is described in docs/session-format.md.
#pragma once

#include "Command.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorreplay {

// What a line holds: nothing (blank or only a comment), a command, or the reason it is
// malformed, a message starting with "expected".
struct ParsedLine {
    enum Kind { Blank, Ok, Error };
    Kind kind = Blank;
    Command command;
    std::string error;
};

ParsedLine parseLine(std::string_view line);

// A decimal or 0x-hexadecimal integer with an optional sign, magnitude below 2^33.
std::optional<std::int64_t> parseInteger(std::string_view word);

} // namespace zorreplay
