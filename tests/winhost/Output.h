// Line output of the test host. Each line is flushed as soon as it is written, so the driver
// reading the pipe sees every reply and event without delay.
#pragma once

namespace winhost {

// Puts stdout in binary mode: lines end in "\n", not "\r\n".
void initOutput();

// Writes the printf-formatted line and a newline, then flushes.
void emit(const char* format, ...);

} // namespace winhost
