// printf-style appending to a string, for the short pieces the outputs are made of.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace zorreplay {

// Pieces longer than the buffer are cut; none written by the tool comes near it.
template <typename... Args> void appendf(std::string& out, const char* format, Args... args) {
    char buffer[256];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0)
        out.append(buffer, std::min(static_cast<std::size_t>(n), sizeof buffer - 1));
}

} // namespace zorreplay
