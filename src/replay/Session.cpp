#include <ZORDll/replay/ZORReplay.h>

#include "SessionState.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/sim/ZORSim.h>
#include <ZORDll/sim/ZORSimModule.h>

#include <cerrno>
#include <cstring>

namespace zorreplay {

std::string Problem::text() const {
    return line == 0 ? message : file + ":" + std::to_string(line) + ": " + message;
}

Session::Session() = default;
Session::~Session() = default;

void Session::addProblem(std::uint64_t line, const std::string& message) {
    if (m_problems.size() < kMaxProblems)
        m_problems.push_back({m_path, line, message});
    else
        ++m_unlisted;
}

bool Session::open(const std::string& path, unsigned int doubleClickTime, SessionVisitor* check) {
    m_path = path;
    m_problems.clear();
    m_unlisted = 0;
    m_window = nullptr;
    m_file.close();
    m_file.clear();
    m_file.open(path, std::ios::binary);
    if (!m_file) {
        addProblem(0, "cannot open " + path + ": " + std::strerror(errno));
        return false;
    }
    SessionReader reader(m_file);
    for (SessionReader::Status status; (status = reader.next()) != SessionReader::End;) {
        if (status == SessionReader::Malformed)
            addProblem(reader.line(), reader.problem());
        else if (status == SessionReader::Message)
            continue;
        else if (!m_problems.empty())
            reader.skipPolls(); // nothing will be replayed: only the lines are still checked
        else if (check)
            check->poll(reader.state(), reader.line());
    }
    if (!m_problems.empty())
        return false;
    m_file.clear();
    if (!m_file.seekg(0)) {
        addProblem(0, "cannot read " + path + " a second time: it must be a regular file");
        return false;
    }
    zorsim::reset();
    zorsim::setDoubleClickTime(doubleClickTime);
    // The module keeps the tick of each button's last release for the whole process, so a
    // session replayed after another would time its first release against the other's last.
    zorsim::resetReleaseClocks();
    m_window = zorsim::createWindow();
    m_reader = std::make_unique<SessionReader>(m_file);
    m_input = SessionState();
    m_line = 0;
    m_vk = {};
    m_scan.reset();
    return true;
}

bool Session::next() {
    if (!m_reader)
        return false;
    for (;;) {
        switch (m_reader->next()) {
        case SessionReader::Poll:
            m_input = m_reader->state();
            m_line = m_reader->line();
            setDesktop();
            return true;
        case SessionReader::Message:
            deliver(m_reader->message(), m_reader->state());
            continue;
        case SessionReader::Malformed:
            addProblem(m_reader->line(),
                       m_reader->problem() + " (the file changed during the replay)");
            break;
        case SessionReader::End:
            break;
        }
        m_reader.reset();
        return false;
    }
}

bool Session::step(ZORInputDevice& device) {
    return step([&device] {
        device.GainKeyBoardState();
        device.DealMouse();
    });
}

bool Session::run(ZORInputDevice& device) {
    while (step(device)) {
    }
    return m_problems.empty();
}

void Session::setVirtualKeys(const std::array<std::uint8_t, 256>& vk) {
    forEachDifference(vk, m_vk, [&](std::size_t code) {
        zorsim::setVirtualKey(static_cast<BYTE>(code), vk[code]);
    });
    m_vk = vk;
}

namespace {

// The 16-bit words of a position, as lParam and GetMessagePos pack them.
LPARAM packed16(std::int32_t x, std::int32_t y) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y) & 0xFFFFu) << 16 |
                               (static_cast<std::uint32_t>(x) & 0xFFFFu));
}

struct ButtonMessages {
    std::uint8_t button;
    UINT down, up;
    WPARAM wParam;
};

constexpr ButtonMessages kButtonMessages[] = {
    {CKB_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
    {CKB_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
    {CKB_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
    {CKB_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WPARAM{XBUTTON1} << 16},
    {CKB_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WPARAM{XBUTTON2} << 16},
};

} // namespace

// Sends one of the window's messages as the window received it, the virtual keys as they
// were then (the keyboard manager reads the modifier keys from them).
void Session::deliver(const Command& message, const SessionState& state) {
    setVirtualKeys(state.vk);
    const POINT at{message.x, message.y};
    switch (message.verb) {
    case Verb::Press:
    case Verb::Release:
        for (const ButtonMessages& entry : kButtonMessages) {
            if (entry.button != message.button)
                continue;
            // The client area where the message was, so that its lParam is (0, 0) and any
            // screen position is its own.
            zorsim::setClientOrigin(m_window, at.x, at.y);
            zorsim::sendMessage(m_window, message.verb == Verb::Press ? entry.down : entry.up,
                                entry.wParam, 0, message.ms, at);
        }
        break;
    case Verb::HWheel:
        zorsim::sendMessage(m_window, WM_MOUSEHWHEEL,
                            static_cast<WPARAM>(static_cast<std::uint32_t>(message.wheel) & 0xFFFFu)
                                << 16,
                            packed16(at.x, at.y), message.ms, at);
        break;
    case Verb::Lose:
        zorsim::sendMessage(m_window, WM_KILLFOCUS, 0, 0, message.ms, at);
        break;
    case Verb::EndMode: // the one message that ends the mode
        zorsim::sendMessage(m_window, WM_NCDESTROY, 0, 0, message.ms, at);
        break;
    default:
        break;
    }
}

void Session::setDesktop() {
    zorsim::setCursorPos(m_input.x, m_input.y);
    setVirtualKeys(m_input.vk);
    if (m_input.scan != m_scan)
        for (std::size_t code = 0; code < m_scan.size(); ++code)
            if (m_input.scan[code] != m_scan[code])
                zorsim::setScanKey(static_cast<BYTE>(code), m_input.scan[code]);
    m_scan = m_input.scan;
    if (m_input.wheel != 0)
        zorsim::turnWheel(m_input.wheel);
    zorsim::setTickCount(m_input.tick);
}

} // namespace zorreplay
