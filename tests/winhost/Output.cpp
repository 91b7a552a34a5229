#include "Output.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace winhost {

void initOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
}

void emit(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
}

} // namespace winhost
