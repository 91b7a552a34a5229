/*
 * Sends formatted lines to stdout through C stdio; initOutput must run before the first emit for
 * bare newlines.
 */
#include "Output.h"

#include <stdarg.h>
#include <stdio.h>
#include <fcntl.h>
#include <io.h>

namespace winhost {

void initOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
}

void emit(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stdout, format, args);
    va_end(args);
    fputc('\n', stdout);
    fflush(stdout);
}

} // namespace winhost
