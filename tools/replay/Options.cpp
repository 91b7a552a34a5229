#include "Options.h"

#include "LineParser.h"

#include <climits>
#include <cstdint>

namespace zorreplay {

const char* const kUsage =
    "Usage: zorreplay [OPTIONS] SESSION\n"
    "Replays an input session through the input module on the simulated platform and prints\n"
    "what its sink receives and the keyboard keys that changed, one line per event.\n"
    "\n"
    "  --precision N      movement threshold in pixels for IM_MOUSEMOVE (default 0)\n"
    "  --double-click MS  double-click time in milliseconds (default 500)\n"
    "  --extra-buttons    report X1, X2 and the horizontal wheel of the window's messages, as\n"
    "                     a host that asked its keyboard manager for them (SetExtraButtons)\n"
    "  --json             print JSON Lines, one object per event or key change\n"
    "  --svg FILE         also draw the session as an SVG timeline into FILE\n"
    "  --help             show this help\n"
    "\n"
    "The session format is described in the package, in\n"
    "share/doc/ZORDll/docs/session-format.md.\n"
    "Exit status: 0 replayed, 1 the session is malformed, has no poll, or cannot be read or\n"
    "written, 2 the command line is wrong.\n";

namespace {

// Walks the arguments one by one.
class Arguments {
public:
    // Holds a reference, so the vector must outlive this object.
    explicit Arguments(const std::vector<std::string_view>& args) : m_args(args) {}

    bool done() const { return m_next >= m_args.size(); }
    // Not bounds-checked: call it only while done() is false.
    std::string_view next() { return m_args[m_next++]; }

private:
    const std::vector<std::string_view>& m_args;
    std::size_t m_next = 0;
};

// The range is checked in 64 bits before the cast, so the value survives as long as min and max
// fit T. On an error, out keeps its old value.
template <typename T>
std::string integer(std::string_view name, std::string_view text, std::int64_t min,
                    std::int64_t max, T& out) {
    const std::optional<std::int64_t> value = parseInteger(text);
    if (value && *value >= min && *value <= max) {
        out = static_cast<T>(*value);
        return {};
    }
    return "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) +
           " after " + std::string(name) + ", got '" + std::string(text) + "'";
}

// One option; its value is the rest of "--name=value" or the next argument.
std::string option(std::string_view arg, Arguments& args, Options& options) {
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (equals == std::string_view::npos &&
        (name == "--help" || name == "--json" || name == "--extra-buttons")) {
        (name == "--help"   ? options.help
         : name == "--json" ? options.json
                            : options.extraButtons) = true;
        return {};
    }
    if (name != "--precision" && name != "--double-click" && name != "--svg")
        return "unknown option '" + std::string(arg) + "'";
    const std::string_view text = equals != std::string_view::npos ? arg.substr(equals + 1)
                                  : args.done()                    ? std::string_view{}
                                                                   : args.next();
    if (text.empty())
        return "expected a value after " + std::string(name);
    if (name == "--svg") {
        options.svg = std::string(text);
        return {};
    }
    if (name == "--precision")
        return integer(name, text, INT_MIN, INT_MAX, options.precision);
    return integer(name, text, 0, UINT32_MAX, options.doubleClickTime);
}

} // namespace

std::string parseOptions(const std::vector<std::string_view>& args, Options& options) {
    Arguments arguments(args);
    bool onlyFiles = false;
    std::size_t files = 0;
    while (!arguments.done()) {
        const std::string_view arg = arguments.next();
        // After "--" every argument is a file name, even one starting with '-'. A lone "-" counts
        // as a file name too, since options need more than one character.
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            std::string problem = option(arg, arguments, options);
            if (!problem.empty())
                return problem;
        } else if (files++ == 0) {
            options.session = std::string(arg);
        } else {
            return "expected one session file, got a second: '" + std::string(arg) + "'";
        }
    }
    // --help excuses a missing session file, but not a wrong option or a second file elsewhere on
    // the line.
    return options.help || files == 1 ? std::string() : "expected a session file";
}

} // namespace zorreplay
