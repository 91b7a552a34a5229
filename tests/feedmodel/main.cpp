// zorfeedmodel: runs a session file through the message fuzzer's model of the message-fed
// mode and prints every poll's events as zorreplay prints the module's (without key changes,
// which the model does not know), so that the two can be compared line for line.
#include "ModelReplay.h"

#include <StreamOutput.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

const char* const kUsage =
    "Usage: zorfeedmodel [OPTIONS] SESSION\n"
    "Runs an input session through the model of the message-fed mode (tests/fuzz/MessageModel)\n"
    "instead of the input module and prints every poll's events as zorreplay does.\n"
    "\n"
    "  --precision N      movement threshold in pixels for IM_MOUSEMOVE (default 0)\n"
    "  --double-click MS  double-click time in milliseconds (default 500)\n"
    "  --extra-buttons    report X1, X2 and the horizontal wheel of the window's messages\n"
    "  --json             print JSON Lines, one object per event\n"
    "  --help             show this help\n"
    "\n"
    "Exit status: 0 run to the end, 1 the session is malformed or cannot be read, 2 the\n"
    "command line is wrong.\n";

// Returns the exit status for a bad command line, so main can hand the result straight back.
// Standard output stays untouched, leaving nothing there for a comparison to mistake for events.
int usageError(const std::string& problem) {
    std::cerr << "zorfeedmodel: " << problem << "\nTry 'zorfeedmodel --help'.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Skips the program name. The views point into argv's own strings, which live as long as the
    // process does.
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    zorreplay::Options options;
    const std::string problem = zorreplay::parseOptions(args, options);
    if (!problem.empty())
        return usageError(problem);
    // The option parser is zorreplay's, so it accepts --svg and the refusal has to happen here.
    // This test and the one above precede the help, so --help combined with --svg ends with status
    // 2.
    if (!options.svg.empty())
        return usageError("the model draws no timeline (--svg)");
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    std::ifstream in(options.session, std::ios::binary);
    if (!in) {
        std::cerr << "zorfeedmodel: cannot open " << options.session << ": " << std::strerror(errno)
                  << '\n';
        return 1;
    }
    zorreplay::StreamOutput out(std::cout, options.json ? zorreplay::StreamOutput::Json
                                                        : zorreplay::StreamOutput::Text);
    // Polls reach `out` while the session is still being read, so a malformed line ends the run
    // with status 1 after the events of earlier polls have been handed over.
    const std::string malformed = feedmodel::replay(in, options, {&out});
    if (!malformed.empty()) {
        std::cerr << malformed << '\n';
        return 1;
    }
    // Output is buffered, so a full disk may show only at this flush; without the test the run
    // would return 0 for truncated output.
    if (!std::cout.flush()) {
        std::cerr << "zorfeedmodel: the output could not be written\n";
        return 1;
    }
    return 0;
}
