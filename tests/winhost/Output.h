// Line output of the test host. Each line is flushed as soon as it is written, so the driver
// reading the pipe sees every reply and event without delay.
#pragma once

#include <string>

namespace winhost {

// Puts stdout in binary mode: lines end in "\n", not "\r\n".
void initOutput();

// Writes the line and a newline, then flushes.
void emit(const std::string& line);

// Lower-case hexadecimal, no prefix.
std::string hex(unsigned long value);

} // namespace winhost
