#include "BareStart.h"

#include <stdlib.h>

namespace {

struct StartupInfo {
    int newMode;
};

} // namespace

extern "C" int __cdecl __getmainargs(int* argc, char*** argv, char*** environment, int wildcards,
                                     StartupInfo* startup);

void runBareProgram(int (*program)(int argc, char** argv)) {
    int argc = 0;
    char** argv = nullptr;
    char** environment = nullptr;
    StartupInfo startup = {0};
    if (__getmainargs(&argc, &argv, &environment, 0, &startup) != 0)
        exit(1);
    exit(program(argc, argv));
}
