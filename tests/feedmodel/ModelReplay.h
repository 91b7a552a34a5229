// A session file run through the message fuzzer's model of the message-fed mode instead of
// through the input module: the model's keyboard manager receives the session's window
// messages, its device makes the session's polls, and every poll's events go to the
// observers in the form zorreplay reports the module's. The model has no keyboard device, so
// no poll reports a key change.
#pragma once

#include <Options.h>
#include <Replay.h>

#include <iosfwd>
#include <string>
#include <vector>

namespace feedmodel {

// Walks the session read from `in` to its end, with zorreplay's options for the threshold,
// the double-click time and the extra buttons; returns "SESSION:LINE: expected ..." for the
// first malformed line (the observers have seen the polls before it), else an empty string.
std::string replay(std::istream& in, const zorreplay::Options& options,
                   const std::vector<zorreplay::PollObserver*>& observers);

} // namespace feedmodel
