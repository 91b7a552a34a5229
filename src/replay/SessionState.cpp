#include "SessionState.h"

#include "LineParser.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <limits>

namespace zorreplay {

namespace {

void setKeys(std::array<std::uint8_t, 256>& bytes, const KeySet& keys, std::uint8_t value) {
    for (const std::uint8_t vk : keys)
        bytes[vk] = value;
}

} // namespace

// Reads lines into a fixed buffer, so that no line can make the reader grow. A line is
// counted without its ending, "\n" or "\r\n". A recording cut short (its host killed before
// it closed the file) ends in NUL bytes: the first of them ends the file, and the line they
// cut off is dropped; nothing but NUL bytes may follow.
class SessionReader::LineReader {
public:
    enum Status { Line, End, TooLong, Broken, NotZeros };

    explicit LineReader(std::istream& in) : m_in(in) {}

    Status next(std::string_view& line) {
        if (m_ended)
            return End;
        m_in.getline(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        if (m_in.bad())
            return Broken;
        const bool ended = m_in.eof();
        const bool full = m_in.fail() && !ended;
        if (m_in.fail() && ended)
            return End;
        const auto read = static_cast<std::size_t>(m_in.gcount());
        std::size_t length = ended || full ? read : read - 1;
        if (const void* nul = std::memchr(m_buffer.data(), '\0', length))
            return zerosToTheEnd(static_cast<const char*>(nul), m_buffer.data() + length,
                                 !ended && !full);
        if (full)
            return skipRest();
        if (length > 0 && m_buffer[length - 1] == '\r')
            --length;
        if (length > kMaxLineLength)
            return TooLong;
        line = std::string_view(m_buffer.data(), length);
        return Line;
    }

    // What is wrong when next() did not give a line or the end.
    static std::string problem(Status status) {
        switch (status) {
        case TooLong:
            return "expected a line of at most " + std::to_string(kMaxLineLength) + " characters";
        case NotZeros:
            return "expected only NUL bytes from the first one to the end of the file (where a "
                   "recording cut short ends)";
        default:
            return "the file could not be read";
        }
    }

private:
    // Moves past the rest of a line too long for the buffer.
    Status skipRest() {
        m_in.clear();
        m_in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        return m_in.bad() ? Broken : TooLong;
    }

    // From a NUL byte at `from` in the buffer: whether the rest of the line (up to `to`, and
    // no newline after it) and of the file holds nothing else. Nothing is read after this.
    Status zerosToTheEnd(const char* from, const char* to, bool newline) {
        m_ended = true;
        const auto zeros = [](const char* begin, const char* end) {
            return std::all_of(begin, end, [](char c) { return c == '\0'; });
        };
        bool onlyZeros = !newline && zeros(from, to);
        m_in.clear();
        while (onlyZeros && m_in.read(m_buffer.data(), m_buffer.size()).gcount() > 0)
            onlyZeros = zeros(m_buffer.data(), m_buffer.data() + m_in.gcount());
        if (m_in.bad())
            return Broken;
        return onlyZeros ? End : NotZeros;
    }

    std::istream& m_in;
    std::array<char, kMaxLineLength + 2> m_buffer; // the longest line, its '\r' and a NUL
    bool m_ended = false;                          // the NUL bytes at the end were reached
};

SessionReader::SessionReader(std::istream& in) : m_lines(std::make_unique<LineReader>(in)) {}

SessionReader::~SessionReader() = default;

SessionReader::Status SessionReader::next() {
    if (m_polled) {
        m_state.wheel = 0; // the wheel turn belongs to one poll
        m_state.wait(m_every);
        m_polled = false;
    }
    if (m_pollsLeft == 0) {
        const Status status = readLine();
        if (status != Poll)
            return status;
    }
    --m_pollsLeft;
    ++m_state.polls;
    m_polled = true;
    return Poll;
}

void SessionReader::skipPolls() {
    if (m_pollsLeft == 0)
        return;
    const std::uint64_t waited = std::uint64_t{m_pollsLeft} * m_every;
    m_state.wheel = 0;
    m_state.tick += static_cast<std::uint32_t>(waited); // wraps past 2^32 as each wait does
    m_state.elapsed += waited;
    m_state.polls += m_pollsLeft;
    m_pollsLeft = 0;
    m_polled = true;
}

// Reads and applies lines up to the next poll command (Poll: its polls are now due), the next
// window message or the next malformed line.
SessionReader::Status SessionReader::readLine() {
    for (;;) {
        std::string_view text;
        const LineReader::Status status = m_broken ? LineReader::End : m_lines->next(text);
        if (status == LineReader::End)
            return End;
        m_broken = status == LineReader::Broken;
        ++m_line;
        if (status != LineReader::Line) {
            m_problem = LineReader::problem(status);
            return Malformed;
        }
        ParsedLine parsed = parseLine(text);
        if (parsed.kind == ParsedLine::Error) {
            m_problem = std::move(parsed.error);
            return Malformed;
        }
        if (parsed.kind == ParsedLine::Blank)
            continue;
        if (parsed.command.verb == Verb::Poll) {
            m_pollsLeft = parsed.command.count;
            m_every = parsed.command.ms;
            return Poll;
        }
        if (isMessage(parsed.command.verb)) {
            m_state.apply(parsed.command);
            m_state.keyEvents +=
                parsed.command.verb == Verb::KeyMsg || parsed.command.verb == Verb::Char;
            m_message = std::move(parsed.command);
            return Message;
        }
        m_problem = m_state.apply(parsed.command);
        if (!m_problem.empty())
            return Malformed;
    }
}

std::string SessionState::apply(const Command& command) {
    switch (command.verb) {
    case Verb::Cursor:
        x = command.x;
        y = command.y;
        break;
    case Verb::Down:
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
        wheel = command.wheel;
        break;
    case Verb::Wait:
        wait(command.ms);
        break;
    case Verb::Tick:
        if (command.ms < tick)
            return "expected a tick of at least " + std::to_string(tick) +
                   ", the current one (wait wraps past 2^32), got " + std::to_string(command.ms);
        wait(command.ms - tick);
        break;
    case Verb::MouseMove:
        frameCursor = FrameCursor::Moved;
        frameX = command.x;
        frameY = command.y;
        break;
    case Verb::MouseLeave:
        frameCursor = FrameCursor::Left;
        break;
    // The manager's place is made afresh: nothing is said of the cursor until the next line.
    case Verb::EndMode:
    case Verb::FrameFromMessages:
        frameCursor = FrameCursor::Unsaid;
        break;
    case Verb::Poll:
    case Verb::Press:
    case Verb::Release:
    case Verb::HWheel:
    case Verb::VWheel:
    case Verb::Lose:
    case Verb::ExtraButtons:
    case Verb::KeyMsg:
    case Verb::Char:
    case Verb::KeyEvents:
    case Verb::TextInput:
        break;
    }
    return {};
}

void SessionState::wait(std::uint32_t ms) {
    tick += ms; // unsigned: wraps past 2^32 like the real tick count
    elapsed += ms;
}

std::string walkSession(std::istream& in, const std::string& name, SessionVisitor& visitor) {
    SessionReader reader(in);
    for (;;) {
        switch (reader.next()) {
        case SessionReader::Poll:
            visitor.poll(reader.state(), reader.line());
            break;
        case SessionReader::Message:
            break;
        case SessionReader::Malformed:
            return name + ":" + std::to_string(reader.line()) + ": " + reader.problem();
        case SessionReader::End:
            return {};
        }
    }
}

} // namespace zorreplay
