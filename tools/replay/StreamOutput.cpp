/*
 * Formats the key changes of a poll, then its events, into one shared buffer and writes each as a
 * line.
 */
#include "StreamOutput.h"

#include "EventFormat.h"

#include <ostream>

namespace zorreplay {

void StreamOutput::onPoll(const PollReport& report) {
    for (const KeyChange& change : report.keys) {
        if (m_format == Json)
            appendKeyJson(m_line, report, change);
        else
            appendKeyText(m_line, report.input.tick, change);
        emit();
    }
    for (const SinkEvent& event : report.events) {
        if (m_format == Json)
            appendEventJson(m_line, report, event);
        else
            appendEventText(m_line, report.input.tick, event);
        emit();
    }
}

// Clearing m_line after the write keeps one line's text out of the next, as the formatters append
// to it.
void StreamOutput::emit() {
    m_line += '\n';
    m_out.write(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    m_line.clear();
}

} // namespace zorreplay
