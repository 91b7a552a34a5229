#include "BareStart.h"

#include <stdlib.h>

// The Universal C Runtime's argument parser, which MSVC's start-up code calls before main;
// afterwards __p___argc and __p___argv (<stdlib.h>) hold the arguments.
extern "C" __declspec(dllimport) int __cdecl _configure_narrow_argv(int mode);

namespace {

constexpr int kUnexpandedArguments = 1; // _crt_argv_unexpanded_arguments: no wildcards

} // namespace

void runBareProgram(int (*program)(int argc, char** argv)) {
    if (_configure_narrow_argv(kUnexpandedArguments) != 0)
        exit(1);
    exit(program(*__p___argc(), *__p___argv()));
}
