// The command line of zorreplay.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorreplay {

struct Options {
    int precision = 0;
    unsigned int doubleClickTime = 500;
    bool extraButtons = false;
    bool json = false;
    bool help = false;
    std::string svg; // empty: no timeline
    std::string session;
};

// Reads the arguments after the program name; returns what is wrong with them, or an empty
// string.
std::string parseOptions(const std::vector<std::string_view>& args, Options& options);

extern const char* const kUsage;

} // namespace zorreplay
