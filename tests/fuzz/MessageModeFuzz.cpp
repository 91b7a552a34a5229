// Message fuzzer: the input is read as what a host's window receives and what the host does
// between its polls (button messages of all five buttons at any client position, horizontal
// wheel turns, focus, activation and capture changes, the window's destruction, modifier keys,
// the clock, the cursor, the client area's place, the extra buttons and the observer switched
// on and off, the threshold, bursts of clicks past CKB_TRANSITION_CAPACITY), fed to a
// CKBManager through the simulation's window procedure (with a message time and position of
// its own) or straight to OnWindowMessage, and polled with DealMouse.
//
// The model of MessageModel.h runs beside it, the capacity's merge rule included: after every
// message the transitions waiting, the oldest of them, the ones observed, the count dropped
// and the capture must be the model's, and every poll's events must be the model's, one for
// one (codes, order, positions, drag deltas, double clicks, modifier bits). Checked besides,
// without the model: no event of the extra buttons unless they were asked for, nothing left
// waiting after a poll, the array holding the buttons as the messages left them, transitions
// past the capacity counted as dropped, and, at the second poll after the input last changed
// and at the end (every button let go), no button the host was told is down that is up.
#include "FeedRules.h"
#include "FuzzInput.h"
#include "MessageModel.h"

#include <ZORDll/sim/ZORSim.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using msgmodel::Event;
using msgmodel::Model;
using msgmodel::Stamp;
using zorfuzz::Reader;
using zorsim::Op;
using zorsim::Target;

// The messages of one input at most, so that an input of bursts stays quick.
constexpr int kMaxMessages = 30000;

class Sink : public ZORInputSink {
public:
    Sink() { events.reserve(8192); }
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        events.push_back({code, value, modifiers});
    }
    std::vector<Event> events;
};

void TALUTIL_CALL observe(void* context, const CKBTransition* transition) {
    static_cast<std::vector<CKBTransition>*>(context)->push_back(*transition);
}

// The manager has the same address in every input, where its constructor starts it afresh:
// TalUtil's eight places are keyed by address.
alignas(CKBManager) unsigned char g_managerPlace[sizeof(CKBManager)];

// Coordinates as a mouse message's lParam packs them, with the bits above the two words set
// now and then, as a sign extension would.
LPARAM packLParam(POINT at, bool highBits) {
    std::uintptr_t bits = (static_cast<std::uint32_t>(at.y) & 0xFFFF) << 16 |
                          (static_cast<std::uint32_t>(at.x) & 0xFFFF);
    if (highBits && sizeof bits > 4)
        bits |= ~std::uintptr_t{0xFFFFFFFFu};
    return static_cast<LPARAM>(bits);
}

WPARAM highWord(unsigned word, unsigned low = 0) {
    return static_cast<WPARAM>((word & 0xFFFF) << 16 | (low & 0xFFFF));
}

// A coordinate moved by `by`, wrapping at 32 bits as the cursor may.
LONG moved(LONG at, int by) {
    const std::uint32_t bits = static_cast<std::uint32_t>(at) + static_cast<std::uint32_t>(by);
    return bits <= 0x7FFFFFFFu ? static_cast<LONG>(bits)
                               : static_cast<LONG>(bits - 0x80000000u) + LONG{INT32_MIN};
}

std::string describe(const Event& e) {
    return std::to_string(e.code) + "/" + std::to_string(e.value) + "/" +
           std::to_string(e.modifiers);
}

std::string describe(const CKBTransition& t) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "{pt %ld,%ld time %lu hwheel %d buttons 0x%x pressed 0x%x released 0x%x "
                  "modifiers 0x%x}",
                  static_cast<long>(t.pt.x), static_cast<long>(t.pt.y),
                  static_cast<unsigned long>(t.time), t.hwheel, t.buttons, t.pressed, t.released,
                  t.modifiers);
    return text;
}

// Both lists of events around the first place where they differ.
std::string difference(const std::vector<Event>& expected, const std::vector<Event>& got) {
    std::size_t first = 0;
    while (first < expected.size() && first < got.size() && expected[first] == got[first])
        ++first;
    const std::size_t from = first > 4 ? first - 4 : 0;
    std::string out = "events differ at " + std::to_string(first) + " (expected " +
                      std::to_string(expected.size()) + ", got " + std::to_string(got.size()) +
                      ")\n  expected:";
    for (std::size_t i = from; i < expected.size() && i < first + 8; ++i)
        out += (i == first ? " >" : " ") + describe(expected[i]);
    out += "\n  got:     ";
    for (std::size_t i = from; i < got.size() && i < first + 8; ++i)
        out += (i == first ? " >" : " ") + describe(got[i]);
    return out;
}

// What the host was told is down, from the events it received.
struct Held {
    bool left = false, right = false, middle = false, x1 = false, x2 = false;

    void take(const Event& e) {
        switch (e.code) {
        case IM_LBUTTONDOWN:
        case IM_LBUTTONUP:
            left = e.code == IM_LBUTTONDOWN;
            break;
        case IM_RBUTTONDOWN:
        case IM_RBUTTONUP:
            right = e.code == IM_RBUTTONDOWN;
            break;
        case IM_MBUTTONDOWN:
        case IM_MBUTTONUP:
            middle = e.code == IM_MBUTTONDOWN;
            break;
        case IM_XBUTTON1DOWN:
        case IM_XBUTTON1UP:
            x1 = e.code == IM_XBUTTON1DOWN;
            break;
        case IM_XBUTTON2DOWN:
        case IM_XBUTTON2UP:
            x2 = e.code == IM_XBUTTON2DOWN;
            break;
        }
    }
};

bool knownCode(unsigned int code) {
    return (code >= IM_MOUSEMOVE && code <= IM_LBUTTONDBLCLK) ||
           (code >= IM_RBUTTONDOWN && code <= IM_MBUTTONUP) ||
           (code >= IM_DRAGX && code <= IM_HWHEEL);
}

bool extraCode(unsigned int code) {
    return code >= IM_XBUTTON1DOWN && code <= IM_HWHEEL;
}

class Harness {
public:
    explicit Harness(Reader& in);
    ~Harness();
    bool more(const Reader& in) const { return in.more() && m_messages < kMaxMessages; }
    void act(Reader& in);
    // Every button let go, two polls, and nothing may be left down.
    void finish();

private:
    // Messages.
    void deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                 const std::optional<Stamp>& stamp, bool screenFails = false);
    POINT screenOf(POINT client) const;
    void buttonMessage(Reader& in, HWND window);
    void horizontalWheel(Reader& in);
    void lossMessage(Reader& in);
    void otherMessage(Reader& in);
    void burst(Reader& in);
    void hostCapture(Reader& in);
    // The desktop and the settings.
    void setThreadKey(BYTE vk, BYTE value);
    void advance(DWORD ticks);
    void moveCursor(Reader& in);
    void moveClientArea(Reader& in);
    void extraButtons(bool report);
    void observer(bool on);
    // Polls.
    void poll(Reader& in);
    void dealMouse(bool cursorFails, bool keyStateFails);
    void checkInvariants(const std::vector<Event>& got, bool extras, bool faulted);
    void checkNothingHeld(const char* when);
    void checkManager();

    // `why`: the failure's description, or a function that makes it.
    template <class Why> void check(bool condition, const Why& why);
    [[noreturn]] void fail(const std::string& why);
    void trace(const std::string& line);

    HWND m_other, m_window;
    CKBManager* m_keys;
    Sink m_sink;
    std::unique_ptr<ZORInputDevice> m_device;
    std::optional<Model> m_model;
    std::vector<CKBTransition> m_observed;
    std::array<BYTE, 256> m_thread{}; // the thread's key state, as set
    POINT m_origin[2] = {};           // the client areas' places: m_window, m_other
    POINT m_client = {0, 0};          // the last button message's client position
    int m_messages = 0;
    int m_pushed = 0;                // transitions made since the last poll
    unsigned long m_droppedThen = 0; // DroppedTransitions at the last poll
    bool m_changed = true;           // input changed since the last poll
    int m_quietPolls = 0;            // polls since then
    Held m_held;
    bool m_extrasThen = false;
    bool m_xKnown = false; // whether m_held's extra buttons are the host's view
    std::deque<std::string> m_trace;
};

Harness::Harness(Reader& in) {
    zorsim::reset();
    m_other = zorsim::createWindow();
    m_window = zorsim::createWindow(); // in the foreground, where the mouse is read
    zorsim::setWindowProcedure([this](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        m_keys->OnWindowMessage(window, msg, wParam, lParam);
    });
    const DWORD doubleClickTime = in.u8() * 4u;
    const DWORD start = in.u32();
    const std::uint8_t options = in.u8();
    const bool mouse = options & 1;
    const int precision = (options & 2) ? in.i32() : in.i8() % 8;
    const POINT cursor = {in.i16(), in.i16()};
    zorsim::setDoubleClickTime(doubleClickTime);
    zorsim::setTickCount(start);
    zorsim::setCursorPos(cursor.x, cursor.y);
    m_keys = new (g_managerPlace) CKBManager;
    m_device = std::make_unique<ZORInputDevice>();
    ZORInputInit init;
    init.hWnd = m_window;
    init.hInstance = zorsim::instance();
    init.bMouse = mouse ? 1 : 0;
    init.pSink = &m_sink;
    init.pKBManager = m_keys;
    init.nMousePrecision = precision;
    check(m_device->Init(&init) == 0, "Init failed");
    // A click of each button, polled, leaves both release clocks at `start`, whatever an
    // earlier input left in them.
    for (BYTE vk : {VK_LBUTTON, VK_RBUTTON}) {
        zorsim::setVirtualKey(vk, 0x80);
        m_device->DealMouse();
        zorsim::setVirtualKey(vk, 0);
        m_device->DealMouse();
    }
    m_sink.events.clear();
    m_model.emplace(mouse, precision, doubleClickTime, start, cursor);
    m_model->advanceTicks(start);
    trace("start: double-click time " + std::to_string(doubleClickTime) + ", tick " +
          std::to_string(start) + (mouse ? ", mouse" : ", no mouse") + ", threshold " +
          std::to_string(precision) + ", cursor " + std::to_string(cursor.x) + "," +
          std::to_string(cursor.y));
}

Harness::~Harness() {
    m_keys->EndWindowMessageMode();
    m_device.reset();
    zorsim::setWindowProcedure(nullptr);
    zorsim::reset();
}

template <class Why> void Harness::check(bool condition, const Why& why) {
    if (condition)
        return;
    if constexpr (std::is_invocable_v<Why>)
        fail(why());
    else
        fail(why);
}

void Harness::fail(const std::string& why) {
    std::fprintf(stderr, "message fuzzer: %s\nthe last steps, oldest first:\n", why.c_str());
    for (const std::string& line : m_trace)
        std::fprintf(stderr, "  %s\n", line.c_str());
    std::abort();
}

void Harness::trace(const std::string& line) {
    if (m_trace.size() == 64)
        m_trace.pop_front();
    m_trace.push_back(line);
}

void Harness::act(Reader& in) {
    switch (in.pick(32)) {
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
    default:
        return poll(in);
    }
}

POINT Harness::screenOf(POINT client) const {
    return {client.x + m_origin[0].x, client.y + m_origin[0].y};
}

// One message, stamped with its own time and position through the window procedure, or
// (without a stamp) handed straight to the manager as it arrives. `screenFails`: the
// ClientToScreen of a button message that makes a transition fails.
void Harness::deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                      const std::optional<Stamp>& stamp, bool screenFails) {
    ++m_messages;
    m_changed = true;
    if (m_model->makesTransition(window, msg, wParam, lParam))
        ++m_pushed;
    else
        screenFails = false;
    if (screenFails)
        zorsim::failNext(Op::ClientToScreen, FALSE, 1, Target::System);
    m_model->message(window, msg, wParam, lParam, stamp ? *stamp : m_model->now(), screenFails);
    if (stamp)
        zorsim::sendMessage(window, msg, wParam, lParam, stamp->time, stamp->pos);
    else
        m_keys->OnWindowMessage(window, msg, wParam, lParam);
    if (!m_model->inMode()) // ended: nothing waits, nothing was dropped
        m_pushed = 0, m_droppedThen = 0;
    checkManager();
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
    const int repetitions = 1 + in.u16() % 1400;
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

void Harness::setThreadKey(BYTE vk, BYTE value) {
    trace("key 0x" + std::to_string(vk) + " = " + std::to_string(value));
    m_changed = true;
    m_thread[vk] = value;
    zorsim::setVirtualKey(vk, value);
    m_model->setKey(vk, value);
}

void Harness::advance(DWORD ticks) {
    if (!ticks)
        return;
    zorsim::advanceTicks(ticks);
    m_model->advanceTicks(ticks);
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

void Harness::extraButtons(bool report) {
    trace(report ? "SetExtraButtons(true)" : "SetExtraButtons(false)");
    m_changed = true;
    check(m_keys->SetExtraButtons(report), "SetExtraButtons failed");
    m_model->setExtraButtons(report);
    checkManager();
}

void Harness::observer(bool on) {
    trace(on ? "observer on" : "observer off");
    check(m_keys->ObserveTransitions(on ? observe : nullptr, &m_observed),
          "ObserveTransitions failed");
    m_model->observe(on);
    checkManager();
}

void Harness::checkManager() {
    const Model& model = *m_model;
    check(m_keys->IsWindowMessageMode() == model.inMode(), "IsWindowMessageMode");
    check(m_keys->ExtraButtons() == model.extraButtons(), "ExtraButtons");
    if (model.extraButtons() != m_extrasThen)
        m_xKnown = false;
    m_extrasThen = model.extraButtons();
    const auto& waiting = model.waiting();
    check(m_keys->WaitingTransitions() == static_cast<int>(waiting.size()), [&] {
        return "WaitingTransitions " + std::to_string(m_keys->WaitingTransitions()) +
               ", expected " + std::to_string(waiting.size());
    });
    CKBTransition oldest{};
    const bool any = m_keys->PeekTransition(&oldest);
    check(any == !waiting.empty(), "PeekTransition's answer");
    if (any)
        check(zorcheck::sameTransition(oldest, waiting.front()), [&] {
            return "the oldest transition " + describe(oldest) + ", expected " +
                   describe(waiting.front());
        });
    check(m_keys->DroppedTransitions() == model.dropped(), [&] {
        return "DroppedTransitions " + std::to_string(m_keys->DroppedTransitions()) +
               ", expected " + std::to_string(model.dropped());
    });
    check(zorsim::capture() == model.capture(), "the mouse capture");
    const std::vector<CKBTransition> observed = m_model->takeObserved();
    check(observed.size() == m_observed.size(), [&] {
        return "the observer saw " + std::to_string(m_observed.size()) + " transitions, expected " +
               std::to_string(observed.size());
    });
    for (std::size_t i = 0; i < observed.size(); ++i)
        check(zorcheck::sameTransition(observed[i], m_observed[i]), [&] {
            return "observed " + describe(m_observed[i]) + ", expected " + describe(observed[i]);
        });
    m_observed.clear();
}

void Harness::poll(Reader& in) {
    const std::uint8_t how = in.u8();
    advance((how >> 5) * 8u);
    dealMouse((how & 0x1F) == 1, (how & 0x1F) == 2);
}

void Harness::dealMouse(bool cursorFails, bool keyStateFails) {
    trace(std::string("DealMouse at tick ") + std::to_string(m_model->ticks()) + ", " +
          std::to_string(m_keys->WaitingTransitions()) + " waiting" +
          (cursorFails ? ", GetCursorPos fails" : "") +
          (keyStateFails ? ", GetKeyboardState fails" : ""));
    if (cursorFails)
        zorsim::failNext(Op::GetCursorPos, FALSE, 1, Target::System);
    if (keyStateFails)
        zorsim::failNext(Op::GetKeyboardState, FALSE, 1, Target::System);
    const bool extras = m_keys->ExtraButtons();
    const std::vector<Event> expected = m_model->dealMouse(cursorFails, keyStateFails);
    m_sink.events.clear();
    check(m_device->DealMouse() == 0, "DealMouse failed");
    check(m_sink.events == expected, [&] { return difference(expected, m_sink.events); });
    checkInvariants(m_sink.events, extras, cursorFails || keyStateFails);
}

// What holds whatever the model says.
void Harness::checkInvariants(const std::vector<Event>& got, bool extras, bool faulted) {
    for (const Event& e : got) {
        check(knownCode(e.code), [&] { return "an event of code " + std::to_string(e.code); });
        check(extras || !extraCode(e.code), "an extra button's event, not asked for");
        m_held.take(e);
    }
    check(m_keys->WaitingTransitions() == 0, "transitions left waiting after DealMouse");
    const unsigned char buttons = m_model->buttons();
    if (m_keys->IsWindowMessageMode()) {
        const struct {
            BYTE vk;
            unsigned char bit;
        } keys[] = {{VK_LBUTTON, CKB_LBUTTON},
                    {VK_RBUTTON, CKB_RBUTTON},
                    {VK_MBUTTON, CKB_MBUTTON},
                    {VK_XBUTTON1, CKB_XBUTTON1},
                    {VK_XBUTTON2, CKB_XBUTTON2}};
        for (const auto& key : keys)
            check(m_keys->IsDown(key.vk) == ((buttons & key.bit) != 0), [&] {
                return "virtual key " + std::to_string(key.vk) +
                       " in the array, not as the messages left it";
            });
    }
    const unsigned long dropped = m_keys->DroppedTransitions();
    if (m_pushed > CKB_TRANSITION_CAPACITY)
        check(dropped > m_droppedThen, [&] {
            return std::to_string(m_pushed) + " transitions since the last poll, none dropped";
        });
    m_pushed = 0;
    m_droppedThen = dropped;
    check(m_device->IsFullEndDoubleButtonDown() == (m_model->chord() ? 0 : 1),
          "IsFullEndDoubleButtonDown");
    const POINT seen = *m_device->GetCursorPos();
    check(seen.x == m_model->cursorSeen().x && seen.y == m_model->cursorSeen().y,
          "GetCursorPos after DealMouse");
    if (extras && !m_xKnown && !(buttons & (CKB_XBUTTON1 | CKB_XBUTTON2))) {
        m_held.x1 = m_held.x2 = false;
        m_xKnown = true;
    }
    // A poll whose cursor or key state was not read counts as a change, seen at the next.
    m_quietPolls = m_changed || faulted ? 0 : m_quietPolls + 1;
    m_changed = faulted;
    if (m_quietPolls >= 1)
        checkNothingHeld("at the second poll with nothing new");
}

// The host's view of the buttons is their state now, once two polls found nothing new: the
// messages' state in the mode, the thread's without it.
void Harness::checkNothingHeld(const char* when) {
    unsigned char now = m_model->buttons();
    if (!m_keys->IsWindowMessageMode()) {
        now = 0;
        for (const auto& key :
             {std::make_pair(VK_LBUTTON, CKB_LBUTTON), std::make_pair(VK_RBUTTON, CKB_RBUTTON),
              std::make_pair(VK_MBUTTON, CKB_MBUTTON)})
            if (m_thread[key.first] & 0xF0)
                now |= key.second;
    }
    auto held = [&](bool told, unsigned char bit, const char* button) {
        check(told == ((now & bit) != 0), [&] {
            return std::string(told ? "the host told " : "the host not told ") + button +
                   " is down " + when;
        });
    };
    held(m_held.middle, CKB_MBUTTON, "the middle button");
    if (m_device->IsFullEndDoubleButtonDown()) {
        held(m_held.left, CKB_LBUTTON, "the left button");
        held(m_held.right, CKB_RBUTTON, "the right button");
    }
    if (m_keys->IsWindowMessageMode() && m_keys->ExtraButtons() && m_xKnown) {
        held(m_held.x1, CKB_XBUTTON1, "X1");
        held(m_held.x2, CKB_XBUTTON2, "X2");
    }
}

void Harness::finish() {
    const HWND window = m_model->window();
    if (m_model->buttons() && m_messages % 2) {
        trace("end: the focus goes");
        deliver(window, WM_KILLFOCUS, 0, 0, std::nullopt);
    } else {
        trace("end: every button let go");
        const struct {
            unsigned char bit;
            UINT msg;
            WPARAM wParam;
        } ups[] = {{CKB_LBUTTON, WM_LBUTTONUP, 0},
                   {CKB_RBUTTON, WM_RBUTTONUP, 0},
                   {CKB_MBUTTON, WM_MBUTTONUP, 0},
                   {CKB_XBUTTON1, WM_XBUTTONUP, highWord(XBUTTON1)},
                   {CKB_XBUTTON2, WM_XBUTTONUP, highWord(XBUTTON2)}};
        for (const auto& up : ups)
            if (m_model->buttons() & up.bit)
                deliver(window, up.msg, up.wParam, packLParam(m_client, false), std::nullopt);
    }
    for (BYTE vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2})
        if (m_thread[vk])
            setThreadKey(vk, 0);
    dealMouse(false, false);
    dealMouse(false, false);
    check(m_model->buttons() == 0, "a button down after every release");
    check(m_device->IsFullEndDoubleButtonDown() == 1, "a chord after every release");
    checkNothingHeld("once every button is up");
    check(!m_held.left && !m_held.right && !m_held.middle, "a press the host was told of, "
                                                           "never released");
    trace("EndWindowMessageMode");
    m_keys->EndWindowMessageMode();
    m_model->endMode();
    checkManager();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    Harness harness(in);
    while (harness.more(in))
        harness.act(in);
    harness.finish();
    return 0;
}
