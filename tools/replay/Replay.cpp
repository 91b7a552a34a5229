#include "Replay.h"

#include <ZORDll/sim/ZORSim.h>

#include <cstring>

namespace zorreplay {

namespace {

bool isDown(char byte) {
    return (static_cast<unsigned char>(byte) & 0x80) != 0;
}

} // namespace

Replayer::Replayer(Session& session, int precision, bool extraButtons,
                   std::vector<PollObserver*> observers)
    : m_session(session), m_observers(std::move(observers)) {
    // Ending the mode forgets the extra buttons: they are asked for again at once, for the
    // next mode, unless the session's own extrabuttons line says otherwise.
    zorsim::setWindowProcedure(
        [this, extraButtons](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
            m_kbManager.OnWindowMessage(window, msg, wParam, lParam);
            if (msg == WM_NCDESTROY && extraButtons)
                m_kbManager.SetExtraButtons(true);
        });
    session.setKeyboardManager(&m_kbManager);
    if (extraButtons)
        m_kbManager.SetExtraButtons(true);
    ZORInputInit init;
    init.hWnd = session.window();
    init.hInstance = zorsim::instance();
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = &m_sink;
    init.pKBManager = &m_kbManager;
    init.nMousePrecision = precision;
    m_ready = m_device.Init(&init) == 0;
    m_keyChanges.reserve(256);
}

// The manager's place in the message-fed mode is TalUtil's, for the whole process.
Replayer::~Replayer() {
    zorsim::setWindowProcedure(nullptr);
    m_session.setKeyboardManager(nullptr);
    m_kbManager.EndWindowMessageMode();
}

bool Replayer::step() {
    m_sink.events.clear();
    if (!m_session.step(m_device))
        return false;
    // Has to follow the session's step, which makes the poll that updates the device's key state.
    collectKeyChanges();
    const SessionState& input = m_session.input();
    const PollReport report{input.polls, m_session.line(), input, m_keyChanges, m_sink.events};
    for (PollObserver* observer : m_observers)
        observer->onPoll(report);
    return true;
}

// The keys whose down bit differs from the module's state at the previous poll.
void Replayer::collectKeyChanges() {
    m_keyChanges.clear();
    const char* now = m_device.GetKeyStatePtr();
    // Bytes may differ in other bits than the down bit; then the copy is refreshed but no change
    // is reported.
    if (std::memcmp(now, m_keyState.data(), m_keyState.size()) == 0)
        return;
    for (std::size_t code = 0; code < m_keyState.size(); ++code)
        if (isDown(now[code]) != isDown(m_keyState[code]))
            m_keyChanges.push_back({static_cast<std::uint8_t>(code), isDown(now[code])});
    std::memcpy(m_keyState.data(), now, m_keyState.size());
}

} // namespace zorreplay
