// The entry point where no C runtime start-up code runs (the MSVC-ABI build, linked with
// /entry:zorBenchStart). msvcrt.dll sets itself up when it is loaded; the arguments come from
// its own parser, the one its start-up code gives main, and exit flushes the streams.
#include "WineBench.h"

#include <stdlib.h>

namespace {

struct StartupInfo {
    int newMode;
};

} // namespace

extern "C" int __cdecl __getmainargs(int* argc, char*** argv, char*** environment, int wildcards,
                                     StartupInfo* startup);

extern "C" void __cdecl zorBenchStart() {
    int argc = 0;
    char** argv = nullptr;
    char** environment = nullptr;
    StartupInfo startup = {0};
    if (__getmainargs(&argc, &argv, &environment, 0, &startup) != 0)
        exit(1);
    exit(bench::runBench(argc, argv));
}
