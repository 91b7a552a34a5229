#include "ModelReplay.h"

#include "MessageModel.h"

#include <SessionState.h>
#include <WindowMessage.h>

#include <cstdint>
#include <optional>

namespace feedmodel {

namespace {

using msgmodel::Model;
using zorreplay::SessionReader;
using zorreplay::SessionState;

// The model's window: a handle of its own, never dereferenced.
const HWND kWindow = reinterpret_cast<HWND>(std::uintptr_t{0x1000});

class ModelSession {
public:
    ModelSession(const zorreplay::Options& options,
                 const std::vector<zorreplay::PollObserver*>& observers)
        : m_options(options), m_observers(observers), m_extraButtons(options.extraButtons) {}

    void message(const zorreplay::Command& line, const SessionState& state) {
        if (line.verb == zorreplay::Verb::ExtraButtons)
            return setExtraButtons(line.value != 0);
        Model& model = start(line.ms);
        if (line.verb == zorreplay::Verb::FrameFromMessages)
            return setFrame(model, line.value != 0, state);
        setKeys(state);
        if (keyLine(model, line, state))
            return;
        const std::optional<zorreplay::WindowMessage> message = zorreplay::windowMessage(line);
        if (!message)
            return;
        const POINT at{line.x, line.y};
        if (line.verb == zorreplay::Verb::Press || line.verb == zorreplay::Verb::Release)
            model.setClientOrigin(kWindow, at);
        model.message(kWindow, message->msg, message->wParam, message->lParam, {line.ms, at});
        // As zorreplay does: the extra buttons asked for again once a mode ends.
        if (line.verb == zorreplay::Verb::EndMode && m_options.extraButtons)
            setExtraButtons(true);
    }

    void poll(const SessionState& state, std::uint64_t line) {
        Model& model = start(state.tick);
        setKeys(state);
        model.setCursor({state.x, state.y});
        model.advanceTicks(state.tick - model.ticks()); // wraps past 2^32 as the tick count does
        model.turnWheel(state.wheel);
        placeFrameCursor(model, state);
        m_events.clear();
        for (const msgmodel::Event& e : model.dealMouse(false, false))
            m_events.push_back({e.code, e.value, e.modifiers});
        const zorreplay::PollReport report{state.polls, line, state, m_noKeys, m_events};
        for (zorreplay::PollObserver* observer : m_observers)
            observer->onPoll(report);
    }

private:
    // The model, made at the session's first message or poll. A fresh process has no release
    // of either button yet, so the first release of each is no double click: the model's
    // clocks start half the tick count's range away from then, which no release of a session
    // shorter than 24 days comes within the double-click time of.
    Model& start(DWORD now) {
        if (!m_model) {
            m_model.emplace(true, m_options.precision, m_options.doubleClickTime, now + 0x80000000u,
                            POINT{0, 0});
            m_model->setExtraButtons(m_extraButtons);
            m_model->setFocusWindow(kWindow);
        }
        return *m_model;
    }

    // The key settings and the key events and characters the recorded manager kept, which the
    // model's manager keeps as they were, in the mode (the first such line starts it).
    static bool keyLine(Model& model, const zorreplay::Command& line, const SessionState& state) {
        using zorreplay::Verb;
        if (line.verb == Verb::KeyEvents)
            model.keys().setKeyEvents(line.value != 0);
        else if (line.verb == Verb::TextInput)
            model.keys().setTextInput(line.value != 0);
        else if (line.verb != Verb::KeyMsg && line.verb != Verb::Char)
            return false;
        else
            replayKeyLine(model, line, state);
        return true;
    }

    static void replayKeyLine(Model& model, const zorreplay::Command& line,
                              const SessionState& state) {
        constexpr unsigned int kCodes[] = {IM_KEYDOWN, IM_KEYUP, IM_KEYREPEAT};
        if (!model.inMode())
            model.message(kWindow, 0, 0, 0, {line.ms, POINT{state.x, state.y}});
        const auto down = [&](BYTE vk, unsigned char bit) {
            return (state.vk[vk] & 0x80) ? bit : 0;
        };
        const auto modifiers = static_cast<unsigned char>(
            down(VK_SHIFT, CKB_SHIFT) | down(VK_CONTROL, CKB_CONTROL) | down(VK_MENU, CKB_ALT));
        if (line.verb == zorreplay::Verb::Char)
            return model.replayKeyEvent(IM_CHAR, static_cast<int>(line.codePoint), modifiers);
        if (line.keyKind >= 1 && line.keyKind <= 3)
            model.replayKeyEvent(kCodes[line.keyKind - 1], line.scanCode | line.vk << 8, modifiers);
    }

    // The setting, kept for the model until it is made.
    void setExtraButtons(bool report) {
        m_extraButtons = report;
        if (m_model)
            m_model->setExtraButtons(report);
    }

    // The virtual-key bytes as the session set them, GetKeyboardState's and GetKeyState's. As
    // the replay does, a manager that makes its frames from the messages is asked to copy them
    // again.
    void setKeys(const SessionState& state) {
        bool changed = false;
        zorreplay::forEachDifference(state.vk, m_keys, [&](std::size_t vk) {
            m_model->setKey(static_cast<BYTE>(vk), state.vk[vk]);
            changed = true;
        });
        m_keys = state.vk;
        if (changed && m_model->frameSetting())
            m_model->setFrame(true);
    }

    // framefrommessages on|off, as the replay takes it: turned on, it starts the mode with a
    // message that says nothing else (WM_NULL).
    void setFrame(Model& model, bool on, const SessionState& state) {
        model.setFrame(on);
        if (on && !model.inMode())
            model.message(kWindow, 0x0000, 0, 0, {state.tick, POINT{state.x, state.y}});
    }

    // Where the poll takes the cursor from, told to the window as the replay tells it.
    void placeFrameCursor(Model& model, const SessionState& state) {
        if (state.frameCursor == zorreplay::FrameCursor::Unsaid || !model.frameSetting() ||
            !model.inMode())
            return;
        const POINT at{state.frameX, state.frameY};
        const msgmodel::Stamp stamp{state.tick, at};
        if (state.frameCursor == zorreplay::FrameCursor::Left)
            return model.message(kWindow, WM_MOUSELEAVE, 0, 0, stamp);
        model.message(kWindow, WM_SETFOCUS, 0, 0, stamp);
        model.setClientOrigin(kWindow, at);
        model.message(kWindow, WM_MOUSEMOVE, 0, 0, stamp);
    }

    const zorreplay::Options& m_options;
    const std::vector<zorreplay::PollObserver*>& m_observers;
    std::optional<Model> m_model;
    bool m_extraButtons;
    std::array<std::uint8_t, 256> m_keys{}; // as last given to the model
    std::vector<zorreplay::SinkEvent> m_events;
    const std::vector<zorreplay::KeyChange> m_noKeys;
};

} // namespace

std::string replay(std::istream& in, const zorreplay::Options& options,
                   const std::vector<zorreplay::PollObserver*>& observers) {
    SessionReader reader(in);
    ModelSession session(options, observers);
    for (;;) {
        switch (reader.next()) {
        case SessionReader::Poll:
            session.poll(reader.state(), reader.line());
            break;
        case SessionReader::Message:
            session.message(reader.message(), reader.state());
            break;
        case SessionReader::Malformed:
            return options.session + ":" + std::to_string(reader.line()) + ": " + reader.problem();
        case SessionReader::End:
            return {};
        }
    }
}

} // namespace feedmodel
