// Prints every poll's key changes and events, one line each, as text or as JSON Lines.
#pragma once

#include "Replay.h"

#include <iosfwd>
#include <string>

namespace zorreplay {

class StreamOutput final : public PollObserver {
public:
    enum Format { Text, Json };

    StreamOutput(std::ostream& out, Format format) : m_out(out), m_format(format) {}
    void onPoll(const PollReport& report) override;

private:
    void emit();

    std::ostream& m_out;
    Format m_format;
    std::string m_line; // reused: its room is kept from line to line
};

} // namespace zorreplay
