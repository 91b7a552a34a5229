// CheckedHost's model of the message-fed mode on the manager's side: the platform calls each
// window message makes the first keyboard manager do, the transitions it keeps, the capture it
// takes and gives back, all worked out from what the platform answered.
#include "CheckedHost.h"

#include "FeedRules.h"
#include "LogWalk.h"

#include <algorithm>

namespace zorcheck {

using zorsim::Call;
using zorsim::Op;
using zorsim::Target;

namespace {

std::uintptr_t handle(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

// GetMessagePos: x in the low word, y in the high word, each cut to 16 bits.
std::uint32_t packedPos(POINT pos) {
    return (static_cast<std::uint32_t>(pos.y) & 0xFFFF) << 16 |
           (static_cast<std::uint32_t>(pos.x) & 0xFFFF);
}

} // namespace

void CheckedHost::sendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, DWORD time,
                              POINT pos) {
    zorsim::clearCalls();
    zorsim::sendMessage(window, msg, wParam, lParam, time, pos);
    LogWalk walk(*this, take());
    expectMessage(walk, window, msg, wParam, lParam, {time, pos});
    walk.end();
    checkManager(0);
}

void CheckedHost::sendMessages(const std::vector<Message>& messages) {
    // At most nine platform calls a message: well within the 4096 calls the log keeps.
    constexpr std::size_t kChunk = 256;
    const CKBManager& keys = m_kbManagers[0];
    const ManagerModel& k = m_managerModels[0];
    std::vector<std::pair<std::size_t, unsigned long>> kept(kChunk); // waiting, dropped
    for (std::size_t first = 0; first < messages.size(); first += kChunk) {
        const std::size_t end = std::min(messages.size(), first + kChunk);
        zorsim::clearCalls();
        for (std::size_t i = first; i < end; ++i) {
            const Message& m = messages[i];
            zorsim::sendMessage(m_window, m.msg, m.wParam, m.lParam, m.time, m_cursor);
            kept[i - first] = {static_cast<std::size_t>(keys.WaitingTransitions()),
                               keys.DroppedTransitions()};
        }
        LogWalk walk(*this, take());
        for (std::size_t i = first; i < end; ++i) {
            const Message& m = messages[i];
            expectMessage(walk, m_window, m.msg, m.wParam, m.lParam, {m.time, m_cursor});
            check(kept[i - first] == std::make_pair(k.waiting.size(), k.dropped),
                  "the transitions waiting and dropped after a message");
        }
        walk.end();
        checkManager(0);
    }
}

void CheckedHost::setWindowUnicode(bool unicode) {
    m_unicode = unicode;
    zorsim::setWindowUnicode(m_window, unicode);
}

void CheckedHost::setClientOrigin(LONG x, LONG y) {
    m_origin = {x, y};
    zorsim::setClientOrigin(m_window, x, y);
}

void CheckedHost::setCapture(HWND window) {
    take();
    if (window)
        ::SetCapture(window);
    else
        ::ReleaseCapture();
    LogWalk walk(*this, take());
    if (window) {
        const Call* c = walk.expect(Op::SetCapture, Target::System);
        check(!c || c->arg1 == handle(window), "SetCapture of the host's window");
    } else {
        walk.expect(Op::ReleaseCapture, Target::System);
    }
    // Outside a message GetMessageTime and GetMessagePos answer the tick count and the cursor.
    expectCaptureMove(walk, window, {m_ticks, m_cursor});
    walk.end();
    checkManagers();
}

void CheckedHost::setExtraButtons(int manager, bool report) {
    take();
    const bool result = m_kbManagers[static_cast<std::size_t>(manager)].SetExtraButtons(report);
    LogWalk(*this, take()).end();
    ManagerModel& k = m_managerModels[static_cast<std::size_t>(manager)];
    k.claimed = k.claimed || report;
    k.extras = k.claimed && report;
    check(result, "SetExtraButtons returned false");
    checkManagers();
}

// The setting changes no platform call; turned on from off, or off, the frame starts afresh,
// and turned on again the key state is to be copied again. A place is taken for it.
void CheckedHost::setFrameFromMessages(int manager, bool on) {
    take();
    const bool result = m_kbManagers[static_cast<std::size_t>(manager)].SetFrameFromMessages(on);
    LogWalk(*this, take()).end();
    ManagerModel& k = m_managerModels[static_cast<std::size_t>(manager)];
    check(result, "SetFrameFromMessages returned false");
    if (!k.claimed && !on)
        return checkManagers();
    k.claimed = true;
    if (!(on && k.frame.on))
        k.frame = FrameModel{};
    k.frame.on = on;
    k.frame.keysStale = true;
    checkManagers();
}

void CheckedHost::setFocus(HWND window) {
    zorsim::setFocus(window);
    m_focus = window;
}

void CheckedHost::endMessageMode(int manager) {
    take();
    m_kbManagers[static_cast<std::size_t>(manager)].EndWindowMessageMode();
    LogWalk walk(*this, take());
    ManagerModel& k = m_managerModels[static_cast<std::size_t>(manager)];
    if (k.claimed)
        expectModeEnd(walk, k, {m_ticks, m_cursor});
    walk.end();
    checkManagers();
}

// The window procedure gives every message to the first manager. The first message names the
// mode's window; a button message changing the buttons, a horizontal wheel turn asked for,
// and the loss of the input with a button held make a transition.
void CheckedHost::expectMessage(LogWalk& walk, HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                const Stamp& stamp) {
    ManagerModel& k = m_managerModels[0];
    if (!k.window) {
        if (!window || msg == WM_NCDESTROY)
            return;
        k.claimed = true;
        k.window = window;
    }
    if (window != k.window) {
        if (k.frame.on && changesKeyState(msg))
            k.frame.keysStale = true;
        return;
    }
    if (k.frame.on)
        expectFrameMessage(walk, k, msg, lParam, stamp);
    if (expectKeyboardMessage(walk, k, msg, wParam, lParam, stamp))
        return;
    if (msg == WM_KILLFOCUS || (msg == WM_ACTIVATEAPP && !wParam))
        expectKeysReleased(walk, k, stamp);
    unsigned char buttons = 0;
    bool press = false;
    if (buttonMessage(msg, wParam, buttons, press)) {
        POINT at = pointOf(static_cast<std::uintptr_t>(lParam));
        const Call* screen = walk.expect(Op::ClientToScreen, Target::System);
        check(!screen || screen->arg1 == handle(window), "ClientToScreen of the mode's window");
        if (screen && screen->result && window == m_window) {
            at.x += m_origin.x;
            at.y += m_origin.y;
        }
        if (k.frame.on)
            expectPlaceCursor(walk, k, at, screen && screen->result);
        const unsigned char reported = reportedButtons(k.extras);
        if (press && (buttons & ~k.buttons)) {
            if (!(k.buttons & reported) && (buttons & ~k.buttons & reported))
                expectCaptureTaken(walk, k, window, stamp);
            expectButtons(walk, k, static_cast<unsigned char>(k.buttons | buttons),
                          static_cast<unsigned char>(buttons & ~k.buttons), at, stamp);
        } else if (!press && (buttons & k.buttons)) {
            expectButtons(walk, k, static_cast<unsigned char>(k.buttons & ~buttons),
                          static_cast<unsigned char>(buttons & k.buttons), at, stamp);
        }
    } else if (msg == WM_MOUSEHWHEEL) {
        // The turn is where the message happened, not at its lParam (client coordinates under
        // Wine).
        const int turn = signedWord(wParam, 16);
        if (k.extras && turn)
            expectTransition(walk, k, k.buttons, expectMessagePos(walk, stamp), turn, stamp);
    } else if (msg == WM_MOUSEWHEEL) {
        const int turn = signedWord(wParam, 16);
        if (k.frame.on && turn)
            expectTransition(walk, k, k.buttons, expectMessagePos(walk, stamp), 0, stamp, turn);
    } else if (losesInput(msg, wParam, lParam, k.window)) {
        // Where the message happened is asked first, with a button held or not.
        const POINT at = expectMessagePos(walk, stamp);
        if (k.buttons)
            expectButtons(walk, k, 0, k.buttons, at, stamp);
    } else if (msg == WM_NCDESTROY) {
        expectModeEnd(walk, k, stamp);
    }
}

// What a message tells a frame made from the messages, in its order: whether the thread's key
// state may have changed, a move's place (ClientToScreen, and TrackMouseEvent at the first
// after a leaving), a wheel's place for a cursor the messages know (GetMessagePos), a leaving,
// a change of the focus or of the activation, the capture gone.
void CheckedHost::expectFrameMessage(LogWalk& walk, ManagerModel& k, UINT msg, LPARAM lParam,
                                     const Stamp& stamp) {
    FrameModel& f = k.frame;
    if (changesKeyState(msg) || endsModalInput(msg))
        f.keysStale = true;
    const auto focus = [&](FrameModel::Focus now) {
        f.focus = now;
        f.cursorKnown = false;
        f.keysStale = true;
    };
    switch (msg) {
    case WM_MOUSEMOVE: {
        POINT at = pointOf(static_cast<std::uintptr_t>(lParam));
        const Call* screen = walk.expect(Op::ClientToScreen, Target::System);
        check(!screen || screen->arg1 == handle(k.window), "ClientToScreen of the mode's window");
        const bool onScreen = screen && screen->result;
        if (onScreen && k.window == m_window) {
            at.x += m_origin.x;
            at.y += m_origin.y;
        }
        return expectPlaceCursor(walk, k, at, onScreen);
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        if (f.cursorKnown)
            f.cursor = expectMessagePos(walk, stamp);
        return;
    case WM_MOUSELEAVE:
        f.tracking = f.cursorKnown = false;
        return;
    case WM_SETFOCUS:
        return focus(FrameModel::Held);
    case WM_KILLFOCUS:
        return focus(FrameModel::Lost);
    case WM_ACTIVATEAPP:
        return focus(FrameModel::Unknown);
    case WM_CAPTURECHANGED:
        if (reinterpret_cast<HWND>(lParam) != k.window)
            f.cursorKnown = false;
        return;
    }
}

// A mouse message's place is the cursor's while the leaving is asked for (TrackMouseEvent, at
// the first place after a leaving) and it could be turned into the screen's.
void CheckedHost::expectPlaceCursor(LogWalk& walk, ManagerModel& k, POINT at, bool onScreen) {
    FrameModel& f = k.frame;
    f.cursor = at;
    if (!f.tracking) {
        const Call* track = walk.expect(Op::TrackMouseEvent, Target::System);
        check(!track || (track->arg1 == handle(k.window) && track->arg2 == TME_LEAVE),
              "TrackMouseEvent(TME_LEAVE) of the mode's window");
        f.tracking = track && track->result;
    }
    f.cursorKnown = onScreen && f.tracking;
}

// GetFocus, asked once the focus matters after it became unknown.
bool CheckedHost::expectFocusHeld(LogWalk& walk, ManagerModel& k) {
    FrameModel& f = k.frame;
    if (f.focus == FrameModel::Unknown) {
        const Call* focus = walk.expect(Op::GetFocus, Target::System);
        const bool ours = focus && m_focus == k.window;
        f.focus = ours ? FrameModel::Held : FrameModel::Lost;
    }
    return f.focus == FrameModel::Held;
}

// Where a poll made from the messages takes the cursor: theirs, while the window holds the
// focus and they know it.
bool CheckedHost::frameCursor(LogWalk& walk, ManagerModel& k, POINT& cursor) {
    if (!k.frame.on || !expectFocusHeld(walk, k) || !k.frame.cursorKnown)
        return false;
    cursor = k.frame.cursor;
    return true;
}

// Refresh gives the last copy of the key state again while no input message, change of the
// focus or failed copy can have made it differ from the thread's.
bool CheckedHost::keysUnchanged(LogWalk& walk, ManagerModel& k) {
    const FrameModel& f = k.frame;
    return f.on && !f.keysStale && f.keysRead && expectFocusHeld(walk, k);
}

// GetMessagePos, which answers the message's place.
POINT CheckedHost::expectMessagePos(LogWalk& walk, const Stamp& stamp) {
    const Call* pos = walk.expect(Op::GetMessagePos, Target::System);
    const std::uint32_t packed = pos ? static_cast<std::uint32_t>(pos->result) : 0;
    check(!pos || packed == packedPos(stamp.pos), "GetMessagePos answered the message's");
    return pointOf(packed);
}

// The buttons become `buttons`, `changed` having changed: a transition when a reported button
// is among them, else only the array's bytes change, with no platform call.
void CheckedHost::expectButtons(LogWalk& walk, ManagerModel& k, unsigned char buttons,
                                unsigned char changed, POINT at, const Stamp& stamp) {
    if (changed & reportedButtons(k.extras))
        expectTransition(walk, k, buttons, at, 0, stamp);
    else
        k.buttons = buttons;
}

// GetMessageTime and the Shift, Ctrl and Alt state, as a button, key or character message
// reads them.
CheckedHost::MessageState CheckedHost::expectMessageState(LogWalk& walk, const Stamp& stamp) {
    MessageState out{stamp.time, 0};
    const Call* time = walk.expect(Op::GetMessageTime, Target::System);
    check(!time || static_cast<DWORD>(time->result) == stamp.time,
          "GetMessageTime answered the message's");
    const std::pair<int, unsigned char> modifiers[] = {
        {VK_SHIFT, CKB_SHIFT}, {VK_CONTROL, CKB_CONTROL}, {VK_MENU, CKB_ALT}};
    for (const auto& key : modifiers) {
        const Call* state = walk.expect(Op::GetKeyState, Target::System);
        check(!state || state->arg1 == static_cast<std::uintptr_t>(key.first),
              "GetKeyState of Shift, Ctrl and Alt in turn");
        if (state && state->result < 0)
            out.modifiers |= key.second;
    }
    return out;
}

// The buttons become `buttons` (or the horizontal wheel turns) at the message's time, with
// the Shift, Ctrl and Alt state the thread has then; the transition is kept within the bound.
void CheckedHost::expectTransition(LogWalk& walk, ManagerModel& k, unsigned char buttons, POINT at,
                                   int hwheel, const Stamp& stamp, int turn) {
    CKBTransition t{};
    t.pt = at;
    const MessageState state = expectMessageState(walk, stamp);
    t.time = state.time;
    t.modifiers = state.modifiers;
    t.hwheel = hwheel;
    t.buttons = buttons;
    t.pressed = static_cast<unsigned char>(buttons & ~k.buttons);
    t.released = static_cast<unsigned char>(k.buttons & ~buttons);
    k.buttons = buttons;
    const unsigned long dropped = k.dropped;
    keepTransition(k.waiting, Turned{t, turn}, k.dropped);
    // Merged: the key events after the newest transition kept now come before it, or after
    // every one when it was removed.
    if (k.dropped != dropped) {
        const unsigned next = k.taken + static_cast<unsigned>(k.waiting.size());
        k.keys.comeBefore(k.dropped - dropped == 1 ? next - 1 : next);
    }
}

// The first press the manager holds the capture for: it keeps one it took and has not given
// back yet, or takes it unless a window of the thread has it.
void CheckedHost::expectCaptureTaken(LogWalk& walk, ManagerModel& k, HWND window,
                                     const Stamp& stamp) {
    walk.expect(Op::GetCapture, Target::System);
    if (k.captured && m_capture == k.captured)
        return;
    k.captured = nullptr;
    if (m_capture)
        return;
    const Call* c = walk.expect(Op::SetCapture, Target::System);
    check(!c || c->arg1 == handle(window), "SetCapture of the mode's window");
    expectCaptureMove(walk, window, stamp);
    k.captured = window;
}

// The manager gives back a capture it took and still has (at the first Refresh once every
// button it holds the capture for is up, or at the end of the mode); Windows tells the window
// at once.
void CheckedHost::expectCaptureGivenBack(LogWalk& walk, ManagerModel& k, const Stamp& stamp) {
    const HWND captured = k.captured;
    k.captured = nullptr;
    if (!captured)
        return;
    walk.expect(Op::GetCapture, Target::System);
    if (m_capture != captured)
        return;
    walk.expect(Op::ReleaseCapture, Target::System);
    expectCaptureMove(walk, nullptr, stamp);
}

// The capture goes to `window` (or to none): the window that had it receives
// WM_CAPTURECHANGED from inside the call, with the stamp of the message being handled.
void CheckedHost::expectCaptureMove(LogWalk& walk, HWND window, const Stamp& stamp) {
    const HWND previous = m_capture;
    m_capture = window;
    if (previous && previous != window)
        expectMessage(walk, previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window),
                      stamp);
}

// The end of the mode: the buttons up before the capture is given back, so that its message
// makes no transition; nothing waits, the settings are forgotten, the place is free.
void CheckedHost::expectModeEnd(LogWalk& walk, ManagerModel& k, const Stamp& stamp) {
    k.buttons = 0;
    expectCaptureGivenBack(walk, k, stamp);
    k.waiting.clear();
    k.taken = 0;
    k.keys.clear();
    k.window = nullptr;
    k.extras = false;
    k.frame = FrameModel{};
    k.dropped = 0;
    k.claimed = false;
}

// A manager's accessors and the capture against the model; none makes a platform call.
void CheckedHost::checkManager(int index) {
    const CKBManager& keys = m_kbManagers[static_cast<std::size_t>(index)];
    const ManagerModel& k = m_managerModels[static_cast<std::size_t>(index)];
    CKBTransition oldest{};
    const bool any = keys.PeekTransition(&oldest);
    const bool right = keys.IsWindowMessageMode() == (k.window != nullptr) &&
                       keys.ExtraButtons() == k.extras &&
                       keys.FrameFromMessages() == (k.claimed && k.frame.on) &&
                       keys.WaitingTransitions() == static_cast<int>(k.waiting.size()) &&
                       keys.DroppedTransitions() == k.dropped && any == !k.waiting.empty() &&
                       (!any || sameTransition(oldest, k.waiting.front().transition));
    if (!right)
        check(false, "manager " + std::to_string(index) +
                         ": IsWindowMessageMode, ExtraButtons, FrameFromMessages, "
                         "WaitingTransitions, DroppedTransitions or the oldest transition waiting");
    check(zorsim::capture() == m_capture, "the mouse capture");
    checkKeys(index);
}

void CheckedHost::checkManagers() {
    for (int i = 0; i < kSinks; ++i)
        checkManager(i);
}

} // namespace zorcheck
