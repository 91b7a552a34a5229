// The command line: values attached or separate, their ranges, and what is refused.
#include "Options.h"

#include <gtest/gtest.h>

namespace zorreplay {
namespace {

// Arguments with the problem they give and the options that must result. The options are checked
// for refused command lines too.
struct OptionsCase {
    std::vector<std::string_view> args;
    std::string problem;
    int precision;
    unsigned int doubleClick;
    bool json;
    std::string svg, session;
};

TEST(OptionsTest, ReadsTheCommandLine) {
    // The first case shows the defaults, 0 and 500. After "--" a word such as "--s" is the
    // session, and so is a lone "-". A refused command line keeps what was read before the
    // problem: a second file leaves "a" as the session, while an unknown option in front of "s"
    // leaves it empty.
    const OptionsCase cases[] = {
        {{"s"}, "", 0, 500, false, "", "s"},
        {{"--precision", "-3", "--double-click=0x10", "--json", "--svg", "o.svg", "s"},
         "",
         -3,
         16,
         true,
         "o.svg",
         "s"},
        {{"--svg=o.svg", "--double-click", "4294967295", "--", "--s"},
         "",
         0,
         4294967295u,
         false,
         "o.svg",
         "--s"},
        {{"-"}, "", 0, 500, false, "", "-"},
        {{}, "expected a session file", 0, 500, false, "", ""},
        {{"a", "b"}, "expected one session file, got a second: 'b'", 0, 500, false, "", "a"},
        {{"--quiet", "s"}, "unknown option '--quiet'", 0, 500, false, "", ""},
        {{"--json=1", "s"}, "unknown option '--json=1'", 0, 500, false, "", ""},
        {{"s", "--precision"}, "expected a value after --precision", 0, 500, false, "", "s"},
        {{"--svg=", "s"}, "expected a value after --svg", 0, 500, false, "", ""},
        {{"--precision", "2147483648", "s"},
         "expected an integer from -2147483648 to 2147483647 after --precision, got '2147483648'",
         0,
         500,
         false,
         "",
         ""},
        {{"--double-click", "-1", "s"},
         "expected an integer from 0 to 4294967295 after --double-click, got '-1'",
         0,
         500,
         false,
         "",
         ""},
    };
    for (const OptionsCase& c : cases) {
        // Each case needs fresh options, since parsing leaves the ones not named on the command
        // line as they are.
        Options options;
        EXPECT_EQ(parseOptions(c.args, options), c.problem);
        EXPECT_EQ(options.precision, c.precision);
        EXPECT_EQ(options.doubleClickTime, c.doubleClick);
        EXPECT_EQ(options.json, c.json);
        EXPECT_EQ(options.svg, c.svg);
        EXPECT_EQ(options.session, c.session);
    }
}

TEST(OptionsTest, HelpNeedsNoSession) {
    Options options;
    // The problem must be empty although no session is given: main looks at the problem before
    // help, and would otherwise exit with 2 instead of printing the usage.
    EXPECT_EQ(parseOptions({"--help"}, options), "");
    EXPECT_TRUE(options.help);
}

} // namespace
} // namespace zorreplay
