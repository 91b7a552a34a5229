// The replay of one session file: a first walk that checks every line and measures the
// session, then a second that drives the input module and prints what it reports.
#pragma once

#include "Options.h"

#include <iosfwd>

namespace zorreplay {

// Returns the exit status: 0 replayed, 1 malformed, without a poll, unreadable or unwritable.
int run(const Options& options, std::ostream& out, std::ostream& err);

} // namespace zorreplay
