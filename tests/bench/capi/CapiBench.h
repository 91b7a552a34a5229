// The benchmark of the C interface's poll, apart from its entry point, which depends on the C
// runtime's start-up.
#pragma once

namespace bench {

// Runs the benchmark with the program's arguments; returns the exit status.
int runCapiBench(int argc, char** argv);

} // namespace bench
