#include <ZORDll/replay/ZORReplay.h>

#include "SessionState.h"
#include "WindowMessage.h"

#include "../platform/talutil/KeyEvents.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/sim/ZORSim.h>

#include <cerrno>
#include <cstring>

namespace zorreplay {

std::string Problem::text() const {
    return line == 0 ? message : file + ":" + std::to_string(line) + ": " + message;
}

Session::Session() = default;
Session::~Session() = default;

// Past kMaxProblems a problem is only counted, which bounds the memory a badly malformed file can
// take.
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
    // Also puts the module's release clocks back to not yet started, so that a session
    // replayed after another does not time its first release against the other's last.
    zorsim::reset();
    zorsim::setDoubleClickTime(doubleClickTime);
    m_window = zorsim::createWindow();
    m_reader = std::make_unique<SessionReader>(m_file);
    m_input = SessionState();
    m_line = 0;
    m_vk = {};
    m_scan.reset();
    return true;
}

// Dropping the reader at the end or at a malformed line makes each later call return false.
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
            // Takes the reader's state, since m_input still holds that of the previous poll.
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
    // Also false when the second pass met a malformed line and stopped early.
    return m_problems.empty();
}

// A manager that makes frames from the messages copies the key state only after an input
// message; the session's keys change without one, so it is asked to copy them again.
void Session::setVirtualKeys(const std::array<std::uint8_t, 256>& vk) {
    bool changed = false;
    forEachDifference(vk, m_vk, [&](std::size_t code) {
        zorsim::setVirtualKey(static_cast<BYTE>(code), vk[code]);
        changed = true;
    });
    m_vk = vk;
    if (changed && m_keys && m_keys->FrameFromMessages())
        m_keys->SetFrameFromMessages(true);
}

// Sends one of the window's messages as the window received it, the virtual keys as they
// were then (the keyboard manager reads the modifier keys from them), changes one of the
// manager's settings, or queues a key event or character it kept.
void Session::deliver(const Command& line, const SessionState& state) {
    if (changeSetting(line))
        return;
    if (line.verb == Verb::FrameFromMessages)
        return setFrameFromMessages(line.value != 0);
    setVirtualKeys(state.vk);
    if (line.verb == Verb::KeyMsg || line.verb == Verb::Char)
        return queueKeyEvent(line, state);
    const std::optional<WindowMessage> message = windowMessage(line);
    if (!message)
        return;
    const POINT at{line.x, line.y};
    if (line.verb == Verb::Press || line.verb == Verb::Release)
        zorsim::setClientOrigin(m_window, at.x, at.y);
    zorsim::sendMessage(m_window, message->msg, message->wParam, message->lParam, line.ms, at);
}

bool Session::changeSetting(const Command& line) {
    const struct {
        Verb verb;
        bool (CKBManager::*set)(bool);
    } kSettings[] = {{Verb::ExtraButtons, &CKBManager::SetExtraButtons},
                     {Verb::KeyEvents, &CKBManager::SetKeyEvents},
                     {Verb::TextInput, &CKBManager::SetTextInput}};
    for (const auto& setting : kSettings)
        if (line.verb == setting.verb) {
            if (m_keys)
                (m_keys->*setting.set)(line.value != 0);
            return true;
        }
    return false;
}

// A key event or character goes to the manager as it was kept, with Shift, Ctrl and Alt as the
// lines before it set them; a message that starts the mode first, when it has not started.
void Session::queueKeyEvent(const Command& line, const SessionState& state) {
    if (!m_keys)
        return;
    const POINT at{state.x, state.y};
    if (!m_keys->IsWindowMessageMode())
        zorsim::sendMessage(m_window, 0, 0, 0, line.ms, at); // WM_NULL
    const auto down = [&](BYTE vk, unsigned char bit) { return (state.vk[vk] & 0x80) ? bit : 0; };
    CKBKeyEvent event{};
    event.time = line.ms;
    event.kind = line.verb == Verb::Char ? std::uint8_t{CKB_KEY_CHAR} : line.keyKind;
    event.codePoint = line.codePoint;
    event.scanCode = line.scanCode;
    event.virtualKey = line.vk;
    event.modifiers = static_cast<unsigned char>(
        down(VK_SHIFT, CKB_SHIFT) | down(VK_CONTROL, CKB_CONTROL) | down(VK_MENU, CKB_ALT));
    CKBReplayKeyEvent(m_keys, &event);
}

// A recorded manager makes its frames from the messages once the mode has started, which the
// message that started it may not have left a line for: the window is sent one that starts the
// mode and says nothing else (WM_NULL).
void Session::setFrameFromMessages(bool on) {
    if (!m_keys)
        return;
    m_keys->SetFrameFromMessages(on);
    if (on && !m_keys->IsWindowMessageMode())
        zorsim::sendMessage(m_window, 0x0000, 0, 0, m_input.tick, POINT{m_input.x, m_input.y});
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
    placeFrameCursor();
}

// Where the recorded poll made from the messages took the cursor from: the window is told
// so, after the poll's other messages, as the recorded window was before its poll.
void Session::placeFrameCursor() {
    if (!m_keys || m_input.frameCursor == FrameCursor::Unsaid || !m_keys->FrameFromMessages() ||
        !m_keys->IsWindowMessageMode())
        return;
    const POINT at{m_input.frameX, m_input.frameY};
    if (m_input.frameCursor == FrameCursor::Left) {
        zorsim::sendMessage(m_window, WM_MOUSELEAVE, 0, 0, m_input.tick, at);
        return;
    }
    zorsim::sendMessage(m_window, WM_SETFOCUS, 0, 0, m_input.tick, at);
    zorsim::setClientOrigin(m_window, at.x, at.y);
    zorsim::sendMessage(m_window, WM_MOUSEMOVE, 0, 0, m_input.tick, at);
}

} // namespace zorreplay
