/* The entry point of a C program built where no C runtime start-up code is linked (clang-cl
 * and lld-link here, against the Universal C Runtime alone; linked with
 * /entry:zorBareMainStart): the arguments from the runtime's own parser, which MSVC's start-up
 * code gives main, and exit with main's result, which flushes the streams. */
#include <stdlib.h>

__declspec(dllimport) int __cdecl _configure_narrow_argv(int mode);

int main(int argc, char** argv);

void __cdecl zorBareMainStart(void) {
    if (_configure_narrow_argv(1) != 0) /* 1: the arguments as given, no wildcards */
        exit(1);
    exit(main(*__p___argc(), *__p___argv()));
}
