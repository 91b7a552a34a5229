/*
 * Walks a session file and keeps the input state its commands build up. LineReader supplies one
 * line at a time, step parses it, and the command either changes the SessionState through apply or
 * makes polls, which show that state to the visitor. One state lasts for the whole walk, and the
 * first error ends it.
 */
#include "SessionState.h"

#include "LineParser.h"

#include <istream>

namespace zorreplay {

namespace {

void setKeys(std::array<std::uint8_t, 256>& bytes, const KeySet& keys, std::uint8_t value) {
    for (const std::uint8_t vk : keys)
        bytes[vk] = value;
}

// Reads lines into a fixed buffer, so that no line can make the reader grow.
class LineReader {
public:
    enum Status { Line, End, TooLong, Broken };

    explicit LineReader(std::istream& in) : m_in(in) {}

    // The view points into the reader's buffer and holds only until the next call.
    Status next(std::string_view& line) {
        m_in.getline(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        if (m_in.bad())
            return Broken;
        // A failure at the end of the file means nothing was left to read; a failure before it
        // means the line did not fit.
        const bool ended = m_in.eof();
        if (m_in.fail())
            return ended ? End : TooLong;
        // gcount includes the newline: "poll" plus newline counts 5 and gives 4 characters. A last
        // line without one is taken whole.
        const auto read = static_cast<std::size_t>(m_in.gcount());
        line = std::string_view(m_buffer.data(), ended ? read : read - 1);
        return Line;
    }

private:
    std::istream& m_in;
    std::array<char, kMaxLineLength + 1> m_buffer;
};

// Makes a poll command's polls; the state's wheel turn belongs to the first one only.
void poll(const Command& command, std::uint64_t line, SessionState& state,
          SessionVisitor& visitor) {
    // The wait follows each poll, the last included: from tick 100, 3 polls 10 ms apart see 100,
    // 110 and 120 and leave the tick at 130.
    for (std::uint32_t i = 0; i < command.count; ++i) {
        ++state.polls;
        visitor.poll(state, line);
        state.wheel = 0;
        state.wait(command.ms);
    }
}

// Applies one line; returns why it is malformed, or an empty string.
std::string step(std::string_view text, std::uint64_t line, SessionState& state,
                 SessionVisitor& visitor) {
    const ParsedLine parsed = parseLine(text);
    if (parsed.kind != ParsedLine::Ok)
        return parsed.error;
    if (parsed.command.verb != Verb::Poll)
        return state.apply(parsed.command);
    poll(parsed.command, line, state, visitor);
    return {};
}

std::string readProblem(LineReader::Status status) {
    if (status == LineReader::TooLong)
        return "expected a line of at most " + std::to_string(kMaxLineLength) + " characters";
    return "the file could not be read";
}

} // namespace

std::string SessionState::apply(const Command& command) {
    switch (command.verb) {
    case Verb::Cursor:
        x = command.x;
        y = command.y;
        break;
    case Verb::Down:
        // Replaces the whole byte, so other bits from an earlier SetVk are lost.
        setKeys(vk, command.keys, 0x80);
        break;
    case Verb::Up:
        setKeys(vk, command.keys, 0);
        break;
    case Verb::SetVk:
        vk[command.vk] = command.value;
        break;
    case Verb::KeyDown:
        scan |= command.keys.bits();
        break;
    case Verb::KeyUp:
        scan &= ~command.keys.bits();
        break;
    case Verb::Wheel:
        // Replaces the turn instead of adding: of two wheel commands before a poll, the last one
        // counts.
        wheel = command.wheel;
        break;
    case Verb::Wait:
        wait(command.ms);
        break;
    case Verb::Tick:
        if (command.ms < tick)
            return "expected a tick of at least " + std::to_string(tick) +
                   ", the current one (wait wraps past 2^32), got " + std::to_string(command.ms);
        // Goes through wait so that elapsed advances equally: from tick 100 to 250 both gain 150.
        wait(command.ms - tick);
        break;
    case Verb::Poll:
        break;
    }
    return {};
}

void SessionState::wait(std::uint32_t ms) {
    tick += ms; // unsigned: wraps past 2^32 like the real tick count
    // Has 64 bits, so it keeps growing when the tick wraps: 10 ms after 4294967290 the tick is 4.
    elapsed += ms;
}

std::string walkSession(std::istream& in, const std::string& name, SessionVisitor& visitor) {
    LineReader reader(in);
    SessionState state;
    std::string_view text;
    for (std::uint64_t line = 1;; ++line) {
        const LineReader::Status status = reader.next(text);
        if (status == LineReader::End)
            return {};
        const std::string error =
            status == LineReader::Line ? step(text, line, state, visitor) : readProblem(status);
        if (!error.empty())
            return name + ":" + std::to_string(line) + ": " + error;
    }
}

} // namespace zorreplay
