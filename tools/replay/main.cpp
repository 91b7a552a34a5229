// zorreplay: replays an input session through the input module on the simulated platform.
#include "Options.h"
#include "Run.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    zorreplay::Options options;
    const std::string problem = zorreplay::parseOptions(args, options);
    if (!problem.empty()) {
        std::cerr << "zorreplay: " << problem << "\nTry 'zorreplay --help'.\n";
        return 2;
    }
    if (options.help) {
        std::cout << zorreplay::kUsage;
        return 0;
    }
    return zorreplay::run(options, std::cout, std::cerr);
}
