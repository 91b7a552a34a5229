// Message fuzzer: the input is read as what a host's window receives and what the host does
// between its polls (button messages of all five buttons at any client position, horizontal
// wheel turns, focus, activation and capture changes, the window's destruction, modifier keys,
// the clock, the cursor, the client area's place, the extra buttons and the observer switched
// on and off, the threshold, bursts of clicks past CKB_TRANSITION_CAPACITY; in KeyMessages.cpp,
// the keyboard's messages and characters, the key settings switched on and off and reads of
// the keyboard; and for a frame made from the messages the setting switched on and off, moves,
// leavings, vertical wheel turns, key messages, input messages to another window, the ends of
// modal loops, GetFocus's answer, and ClientToScreen and TrackMouseEvent failing), fed to a
// CKBManager through the simulation's window procedure (with a message time and position of its
// own) or straight to OnWindowMessage, and polled with DealMouse.
//
// The model of MessageModel.h runs beside it, the capacity's merge rule included: after every
// message the transitions waiting, the oldest of them, the ones observed, the count dropped,
// the capture, and the key events waiting and dropped must be the model's; every poll's events
// must be the model's, one for one (codes, order, positions, drag deltas, double clicks,
// modifier bits, the key events and characters among them), and so must the platform calls it
// makes (GetCursorPos, GetKeyboardState, the mouse's read); and every read of the keyboard must
// show the sticky keys' taps the model has (KeyModel.h). A second oracle of the model: the
// poll's button, key and character events (all but moves and drags) must be what a host that
// polls after every message gets, at each message's place and time, from the same transitions
// and key messages, unless the mode ended, transitions or key events were dropped or the extra
// buttons or the frame made from the messages switched since the poll before. Checked besides,
// without the model: no event of the extra buttons unless they were asked for, characters of
// text and keys with a scan code only, nothing left waiting after a poll, the array holding the
// buttons as the messages left them, transitions past the capacity counted as dropped, and, at
// the second poll after the input last changed and at the end (every button let go), no button
// the host was told is down that is up.
#include "MessageHarness.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zorfuzz {

void Harness::act(Reader& in) {
    switch (in.pick(36)) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return buttonMessage(in, m_window);
    case 8:
        return buttonMessage(in, m_other);
    case 9:
        return horizontalWheel(in);
    case 10:
    case 11:
        return lossMessage(in);
    case 12:
        return otherMessage(in);
    case 13: {
        const BYTE keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
        const BYTE values[] = {0, 0x80, 0x01, 0x81, 0x40, 0xC0};
        const BYTE vk = keys[in.pick(3)];
        return setThreadKey(vk, values[in.pick(6)]);
    }
    case 14: {
        const BYTE buttons[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
        const BYTE values[] = {0, 0x80, 0x01, 0x20};
        const BYTE vk = buttons[in.pick(5)];
        return setThreadKey(vk, values[in.pick(4)]);
    }
    case 15:
    case 16: {
        const std::uint8_t how = in.u8();
        return advance(how < 200 ? how : how < 250 ? in.u16() : in.u32());
    }
    case 17:
        return moveCursor(in);
    case 18:
        return moveClientArea(in);
    case 19:
        return extraButtons(in.flag());
    case 20:
        return observer(in.flag());
    case 21: {
        const std::uint8_t how = in.u8();
        const int precision = (how & 1) ? in.i32() : static_cast<std::int8_t>(how) / 32;
        trace("threshold " + std::to_string(precision));
        m_device->SetMousePrecision(precision);
        return m_model->setPrecision(precision);
    }
    case 22: {
        const LONG dz = in.i8() * 120;
        trace("wheel " + std::to_string(dz));
        zorsim::turnWheel(dz);
        return m_model->turnWheel(dz);
    }
    case 23:
        return hostCapture(in);
    case 24:
    case 25:
        return burst(in);
    case 26:
        return keyMessages(in);
    case 27:
        return characterMessage(in);
    case 28:
        return keySetting(in);
    case 32:
    case 33:
        return frameMessage(in);
    case 34:
        return frameSetting(in);
    default:
        return poll(in);
    }
}

void Harness::buttonMessage(Reader& in, HWND window) {
    constexpr UINT kMessages[5][3] = {{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
                                      {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
                                      {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
                                      {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK},
                                      {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK}};
    const std::uint8_t what = in.u8();
    const int button = what % 5;
    const UINT msg = kMessages[button][(what / 5) % 3];
    // The low word holds the MK_ flags, which the manager does not read.
    const unsigned low = (what & 0x80) ? 0x0073u : 0u;
    WPARAM wParam = highWord(0, low);
    if (button >= 3)
        wParam = highWord(what >= 0xF0 ? in.u16() : button == 3 ? XBUTTON1 : XBUTTON2, low);
    const std::uint8_t how = in.u8();
    switch (how & 3) {
    case 0:
        m_client = {m_client.x + in.i8(), m_client.y + in.i8()};
        break;
    case 1:
        m_client = {in.i16(), in.i16()};
        break;
    case 2: { // where the cursor is
        const POINT cursor = m_model->now().pos;
        m_client = {moved(cursor.x, -m_origin[0].x), moved(cursor.y, -m_origin[0].y)};
        break;
    }
    }
    m_client = {static_cast<std::int16_t>(m_client.x), static_cast<std::int16_t>(m_client.y)};
    advance((how >> 4) * 4u);
    const int delivery = (how >> 2) & 3;
    std::optional<Stamp> stamp;
    if (delivery != 2) // stamped, up to 63 ms before it is handled
        stamp = Stamp{m_model->ticks() - (in.u8() & 0x3Fu), screenOf(m_client)};
    const LPARAM lParam = packLParam(m_client, (what & 0x40) != 0);
    trace("message 0x" +
          [&] {
              char text[96];
              std::snprintf(text, sizeof text, "%03X wParam 0x%llx to %s at %ld,%ld", msg,
                            static_cast<unsigned long long>(wParam),
                            window == m_window ? "the window" : "another window",
                            static_cast<long>(m_client.x), static_cast<long>(m_client.y));
              return std::string(text);
          }() +
          (stamp ? " time " + std::to_string(stamp->time) : " as it arrives") +
          (delivery == 3 ? ", ClientToScreen fails" : ""));
    deliver(window, msg, wParam, lParam, stamp, delivery == 3);
}

void Harness::horizontalWheel(Reader& in) {
    const std::uint8_t how = in.u8();
    const int turn = (how & 3) == 0 ? in.i16() : ((how >> 2) % 5 - 2) * 120;
    const POINT cursor = m_model->now().pos;
    const POINT at = {moved(cursor.x, in.i8()), moved(cursor.y, in.i8())};
    std::optional<Stamp> stamp;
    if (how & 0x80)
        stamp = Stamp{m_model->ticks() - (how & 0x1Fu), at};
    trace("WM_MOUSEHWHEEL " + std::to_string(turn) + " at " + std::to_string(at.x) + "," +
          std::to_string(at.y));
    deliver(m_window, WM_MOUSEHWHEEL, highWord(static_cast<unsigned>(turn), how & 0x40),
            packLParam(at, (how & 0x20) != 0), stamp);
}

void Harness::lossMessage(Reader& in) {
    const std::uint8_t what = in.u8();
    const struct {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        const char* name;
    } kinds[] = {
        {WM_KILLFOCUS, 0, 0, "WM_KILLFOCUS"},
        {WM_ACTIVATEAPP, FALSE, 0, "WM_ACTIVATEAPP(FALSE)"},
        {WM_ACTIVATEAPP, 0x100, 0, "WM_ACTIVATEAPP(0x100)"},
        {WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_window), "WM_CAPTURECHANGED(self)"},
        {WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_other), "WM_CAPTURECHANGED(other)"},
        {WM_CAPTURECHANGED, 0, 0, "WM_CAPTURECHANGED(null)"},
        {WM_CAPTURECHANGED, 0, 12345, "WM_CAPTURECHANGED(12345)"},
    };
    const auto& kind = kinds[what % 7];
    const HWND window = (what & 0x80) && (what & 0x40) ? m_other : m_window;
    std::optional<Stamp> stamp;
    if (what & 0x08) {
        const DWORD back = in.u8();
        stamp = Stamp{m_model->ticks() - back, POINT{in.i32(), in.i32()}};
    }
    trace(std::string(kind.name) + (window == m_window ? "" : " to another window") +
          (stamp ? " time " + std::to_string(stamp->time) + " at " + std::to_string(stamp->pos.x) +
                       "," + std::to_string(stamp->pos.y)
                 : ""));
    deliver(window, kind.msg, kind.wParam, kind.lParam, stamp);
}

// The window's destruction, or a message the manager passes over.
void Harness::otherMessage(Reader& in) {
    const std::uint8_t what = in.u8();
    if (what % 4 == 0) {
        const HWND window = (what & 4) ? m_other : m_window;
        trace(window == m_window ? "WM_NCDESTROY" : "WM_NCDESTROY to another window");
        return deliver(window, WM_NCDESTROY, 0, 0, std::nullopt);
    }
    // WM_SETFOCUS, WM_MOUSEMOVE, WM_MOUSEWHEEL, WM_NCLBUTTONDOWN, WM_TIMER
    const UINT ignored[] = {0x0007, 0x0200, 0x020A, 0x00A1, 0x0113};
    const UINT msg = ignored[what % 5];
    trace("message 0x" + std::to_string(msg));
    const unsigned high = in.u16();
    deliver(m_window, msg, highWord(high, in.u16()), packLParam(m_client, false), std::nullopt);
}

// Many messages of one pattern, a repetition at a time, moving on each time: enough to go
// past the capacity between two polls.
void Harness::burst(Reader& in) {
    struct Msg {
        UINT msg;
        WPARAM wParam;
    };
    const std::vector<Msg> patterns[] = {
        {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}},
        {{WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0}},
        {{WM_MBUTTONDOWN, 0}, {WM_MBUTTONUP, 0}},
        {{WM_XBUTTONDOWN, highWord(XBUTTON1)}, {WM_XBUTTONUP, highWord(XBUTTON1)}},
        {{WM_XBUTTONDOWN, highWord(XBUTTON2)}, {WM_XBUTTONUP, highWord(XBUTTON2)}},
        {{WM_MOUSEHWHEEL, highWord(120)}},
        {{WM_LBUTTONDOWN, 0}, {WM_RBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {WM_RBUTTONUP, 0}},
        {{WM_LBUTTONDOWN, 0}, {WM_MOUSEHWHEEL, highWord(0xFF88)}, {WM_LBUTTONUP, 0}},
    };
    // One burst in four is long enough to go past the capacity by itself.
    const std::uint16_t count = in.u16();
    const int repetitions = 1 + ((count & 0xC000) == 0xC000 ? count % 1400 : count % 48);
    const int pattern = in.pick(8);
    const int dx = in.i8() / 16, dy = in.i8() / 16;
    const DWORD gap = in.u8() % 4;
    trace("burst of " + std::to_string(repetitions) + " times pattern " + std::to_string(pattern) +
          ", moving " + std::to_string(dx) + "," + std::to_string(dy) + ", " + std::to_string(gap) +
          " ms apart");
    for (int i = 0; i < repetitions && m_messages < kMaxMessages; ++i) {
        m_client = {static_cast<std::int16_t>(m_client.x + dx),
                    static_cast<std::int16_t>(m_client.y + dy)};
        for (const Msg& m : patterns[pattern]) {
            advance(gap);
            deliver(m_window, m.msg, m.wParam, packLParam(m_client, false),
                    Stamp{m_model->ticks(), screenOf(m_client)});
        }
    }
}

// What a frame made from the messages takes in: a move (ClientToScreen or TrackMouseEvent
// failing now and then), a leaving, a vertical turn, the focus coming, a key message with the
// thread's key changed, an input message to another window, the end of a modal loop, a move
// over the frame.
void Harness::frameMessage(Reader& in) {
    const std::uint8_t what = in.u8();
    std::optional<Stamp> stamp;
    if (what & 0x80)
        stamp = Stamp{m_model->ticks() - (what & 0x1Fu), m_model->now().pos};
    switch ((what >> 3) % 8) {
    case 0: {
        const std::uint8_t how = in.u8();
        if (how & 1)
            m_client = {in.i16(), in.i16()};
        else if (how & 2) {
            const POINT cursor = m_model->now().pos;
            m_client = {moved(cursor.x, -m_origin[0].x), moved(cursor.y, -m_origin[0].y)};
        } else
            m_client = {m_client.x + in.i8(), m_client.y + in.i8()};
        m_client = {static_cast<std::int16_t>(m_client.x), static_cast<std::int16_t>(m_client.y)};
        if (stamp)
            stamp->pos = screenOf(m_client);
        trace("WM_MOUSEMOVE at " + std::to_string(m_client.x) + "," + std::to_string(m_client.y) +
              ((how & 4) ? ", ClientToScreen fails" : "") +
              ((how & 8) ? ", TrackMouseEvent fails" : ""));
        return deliver(m_window, WM_MOUSEMOVE, highWord(0, how & 0x10), packLParam(m_client, false),
                       stamp, (how & 4) != 0, (how & 8) != 0);
    }
    case 1:
        trace("WM_MOUSELEAVE");
        return deliver(m_window, WM_MOUSELEAVE, 0, 0, stamp);
    case 2: {
        const std::uint8_t how = in.u8();
        const int turn = (how & 3) == 0 ? in.i16() : ((how >> 2) % 5 - 2) * 120;
        trace("WM_MOUSEWHEEL " + std::to_string(turn));
        return deliver(m_window, WM_MOUSEWHEEL, highWord(static_cast<unsigned>(turn)),
                       packLParam(m_model->now().pos, false), stamp);
    }
    case 3:
        trace("WM_SETFOCUS");
        return deliver(m_window, WM_SETFOCUS, 0, 0, stamp);
    case 4: {
        const BYTE keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU, 0x41};
        const BYTE vk = keys[in.pick(4)];
        const bool down = in.flag();
        setThreadKey(vk, down ? 0x80 : 0);
        trace(std::string(down ? "WM_KEYDOWN " : "WM_KEYUP ") + std::to_string(vk));
        return deliver(m_window, down ? WM_KEYFIRST : WM_KEYFIRST + 1, vk, 0, stamp);
    }
    case 5: {
        const UINT msg = in.flag() ? WM_KEYFIRST : WM_MOUSEMOVE;
        trace("input message 0x" + std::to_string(msg) + " to another window");
        return deliver(m_other, msg, 0, 0, stamp);
    }
    case 6: {
        const UINT msg = in.flag() ? WM_EXITSIZEMOVE : WM_EXITMENULOOP;
        trace("the end of a modal loop, 0x" + std::to_string(msg));
        return deliver(m_window, msg, 0, 0, stamp);
    }
    default:
        trace("WM_NCMOUSEMOVE");
        return deliver(m_window, WM_NCMOUSEMOVE, 0, 0, stamp);
    }
}

// SetFrameFromMessages, or the focus given to a window without a message (what GetFocus
// answers).
void Harness::frameSetting(Reader& in) {
    const std::uint8_t what = in.u8();
    m_changed = true;
    if (what & 1) {
        const bool on = (what & 2) != 0;
        trace(on ? "SetFrameFromMessages(true)" : "SetFrameFromMessages(false)");
        check(m_keys->SetFrameFromMessages(on), "SetFrameFromMessages failed");
        m_model->setFrame(on);
        return checkManager();
    }
    const int which = (what >> 1) % 3;
    const HWND window = which == 0 ? m_window : which == 1 ? m_other : nullptr;
    trace(which == 0   ? "the focus on the window"
          : which == 1 ? "the focus on another window"
                       : "the focus on none");
    zorsim::setFocus(window);
    m_model->setFocusWindow(window);
}

void Harness::hostCapture(Reader& in) {
    const int which = in.pick(3);
    const HWND window = which == 0 ? m_window : which == 1 ? m_other : nullptr;
    trace(which == 0   ? "the host captures the mouse for the window"
          : which == 1 ? "the host captures the mouse for another window"
                       : "the host releases the capture");
    m_changed = true;
    m_model->hostCapture(window);
    if (window)
        SetCapture(window);
    else
        ReleaseCapture();
    checkManager();
}

void Harness::moveCursor(Reader& in) {
    const std::uint8_t how = in.u8();
    POINT at = m_model->now().pos;
    if (how & 1)
        at = {in.i16(), in.i16()};
    else if (how & 2)
        at = {in.i32(), in.i32()};
    else
        at = {moved(at.x, in.i8()), moved(at.y, in.i8())};
    trace("cursor " + std::to_string(at.x) + "," + std::to_string(at.y));
    zorsim::setCursorPos(at.x, at.y);
    m_model->setCursor(at);
}

// Client areas stay within a few hundred thousand pixels of the origin, so that a message's
// place on the screen is never past a LONG.
void Harness::moveClientArea(Reader& in) {
    const int which = in.pick(2);
    const HWND window = which == 0 ? m_window : m_other;
    m_origin[which] = {in.i16() * 8, in.i16() * 8};
    trace(std::string("client area of ") + (which == 0 ? "the window" : "another window") + " at " +
          std::to_string(m_origin[which].x) + "," + std::to_string(m_origin[which].y));
    zorsim::setClientOrigin(window, m_origin[which].x, m_origin[which].y);
    m_model->setClientOrigin(window, m_origin[which]);
}

void Harness::poll(Reader& in) {
    const std::uint8_t how = in.u8();
    advance((how >> 5) * 8u);
    dealMouse((how & 0x1F) == 1, (how & 0x1F) == 2);
}

} // namespace zorfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zorfuzz::Reader in(data, size);
    zorfuzz::Harness harness(in);
    while (harness.more(in))
        harness.act(in);
    harness.finish();
    return 0;
}
