#include "Replay.h"

#include <ZORDll/sim/ZORSim.h>

#include <cstring>

namespace zorreplay {

namespace {

// A fresh desktop with one window in the foreground, the session's double-click time and
// the tick count at 0.
HWND openDesktop(const ReplaySettings& settings) {
    zorsim::reset();
    zorsim::setDoubleClickTime(settings.doubleClickTime);
    return zorsim::createWindow();
}

bool isDown(char byte) {
    return (static_cast<unsigned char>(byte) & 0x80) != 0;
}

} // namespace

Replayer::Replayer(const ReplaySettings& settings, std::vector<PollObserver*> observers)
    : m_window(openDesktop(settings)), m_observers(std::move(observers)) {
    ZORInputInit init;
    init.hWnd = m_window;
    init.hInstance = zorsim::instance();
    init.bKeyboard = 1;
    init.bMouse = 1;
    init.pSink = &m_sink;
    init.pKBManager = &m_kbManager;
    init.nMousePrecision = settings.precision;
    m_ready = m_device.Init(&init) == 0;
    m_keyChanges.reserve(256);
}

void Replayer::poll(const SessionState& input, std::uint64_t line) {
    setDesktop(input);
    m_sink.events.clear();
    m_device.GainKeyBoardState();
    m_device.DealMouse();
    collectKeyChanges();
    const PollReport report{input.polls, line, input, m_keyChanges, m_sink.events};
    for (PollObserver* observer : m_observers)
        observer->onPoll(report);
}

void Replayer::setDesktop(const SessionState& input) {
    zorsim::setCursorPos(input.x, input.y);
    forEachDifference(input.vk, m_vk, [&](std::size_t vk) {
        zorsim::setVirtualKey(static_cast<BYTE>(vk), input.vk[vk]);
    });
    m_vk = input.vk;
    if (input.scan != m_scan)
        for (std::size_t code = 0; code < m_scan.size(); ++code)
            if (input.scan[code] != m_scan[code])
                zorsim::setScanKey(static_cast<BYTE>(code), input.scan[code]);
    m_scan = input.scan;
    if (input.wheel != 0)
        zorsim::turnWheel(input.wheel);
    zorsim::setTickCount(input.tick);
}

// The keys whose down bit differs from the module's state at the previous poll.
void Replayer::collectKeyChanges() {
    m_keyChanges.clear();
    const char* now = m_device.GetKeyStatePtr();
    if (std::memcmp(now, m_keyState.data(), m_keyState.size()) == 0)
        return;
    for (std::size_t code = 0; code < m_keyState.size(); ++code)
        if (isDown(now[code]) != isDown(m_keyState[code]))
            m_keyChanges.push_back({static_cast<std::uint8_t>(code), isDown(now[code])});
    std::memcpy(m_keyState.data(), now, m_keyState.size());
}

} // namespace zorreplay
