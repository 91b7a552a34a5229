/*
 * Runs a CKBManager and a ZORInputDevice beside a model of them, on a simulated system, and
 * compares the two. The constructor sets both up from the input's bytes; after that each step,
 * such as deliver(), setThreadKey() or advance(), is applied to both sides, which must never be
 * moved apart. checkManager() compares the manager's state, and dealMouse() compares the events of
 * a poll and then tests rules that hold without the model. finish() lets go of every button, polls
 * twice and ends the mode. On a failure fail() prints the last steps and aborts.
 */
#include "MessageHarness.h"

#include "FeedRules.h"

#include "../../src/platform/talutil/KeyEvents.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace zorfuzz {

using zorsim::Op;
using zorsim::Target;

namespace {

// A null transition is stored as the mode-ended mark, so it keeps its place in the order that
// checkManager() compares.
void TALUTIL_CALL observe(void* context, const CKBTransition* transition) {
    static_cast<std::vector<CKBTransition>*>(context)->push_back(
        transition ? *transition : msgmodel::modeEndedMark());
}

// The manager has the same address in every input, where its constructor starts it afresh:
// TalUtil's eight places are keyed by address.
alignas(CKBManager) unsigned char g_managerPlace[sizeof(CKBManager)];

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
    // Ends at the length of the common start, which is the shorter list's size when one list
    // merely continues the other.
    while (first < expected.size() && first < got.size() && expected[first] == got[first])
        ++first;
    // Shows four events before the difference and up to eight from it on, marked by ">": a
    // difference at 10 prints 6 to 17.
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

// Relies on the codes within each range being consecutive; a code between the ranges fails
// checkInvariants().
bool knownCode(unsigned int code) {
    return (code >= IM_MOUSEMOVE && code <= IM_LBUTTONDBLCLK) ||
           (code >= IM_RBUTTONDOWN && code <= IM_MBUTTONUP) ||
           (code >= IM_DRAGX && code <= IM_CHAR);
}

// A character's value is a code point of text; a key's has a scan code.
bool wellFormed(const Event& e) {
    if (e.code == IM_CHAR)
        return e.value >= 0x20 && e.value != 0x7F && e.value <= 0x10FFFF &&
               (e.value < 0xD800 || e.value > 0xDFFF);
    // The low byte is the scan code and the byte above it the virtual key, so nothing may stand
    // above bit 15: 0x411E passes, 0x4100 does not.
    if (e.code >= IM_KEYDOWN && e.code <= IM_KEYREPEAT)
        return (e.value & 0xFF) != 0 && (e.value >> 16) == 0;
    return true;
}

bool extraCode(unsigned int code) {
    return code >= IM_XBUTTON1DOWN && code <= IM_HWHEEL;
}

} // namespace

// Each coordinate is cut to 16 bits, so a negative one keeps its two's complement form: (-1, 2)
// packs to 0x0002FFFF. `highBits` fills the upper half of a 64-bit value, which holds no part of
// the position; with 32 bits it changes nothing.
LPARAM packLParam(POINT at, bool highBits) {
    std::uintptr_t bits = (static_cast<std::uint32_t>(at.y) & 0xFFFF) << 16 |
                          (static_cast<std::uint32_t>(at.x) & 0xFFFF);
    if (highBits && sizeof bits > 4)
        bits |= ~std::uintptr_t{0xFFFFFFFFu};
    return static_cast<LPARAM>(bits);
}

// highWord(2, 1) gives 0x00020001.
WPARAM highWord(unsigned word, unsigned low) {
    return static_cast<WPARAM>((word & 0xFFFF) << 16 | (low & 0xFFFF));
}

LONG moved(LONG at, int by) {
    // Added unsigned, because signed overflow is undefined. The result wraps: 0x7FFFFFFF + 1 gives
    // 0x80000000, which the second branch turns into INT32_MIN without converting a value out of
    // range.
    const std::uint32_t bits = static_cast<std::uint32_t>(at) + static_cast<std::uint32_t>(by);
    return bits <= 0x7FFFFFFFu ? static_cast<LONG>(bits)
                               : static_cast<LONG>(bits - 0x80000000u) + LONG{INT32_MIN};
}

Harness::Harness(Reader& in) {
    zorsim::reset();
    m_other = zorsim::createWindow();
    m_window = zorsim::createWindow(); // in the foreground, where the mouse is read
    // The procedure looks m_keys up at each message, so the manager must exist before the first
    // one is sent.
    zorsim::setWindowProcedure([this](HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
        m_keys->OnWindowMessage(window, msg, wParam, lParam);
    });
    // The order and width of these reads are the input's format; changing them gives every stored
    // input another meaning. The double-click time runs from 0 to 1020 in steps of 4.
    const DWORD doubleClickTime = in.u8() * 4u;
    const DWORD start = in.u32();
    const std::uint8_t options = in.u8();
    const bool mouse = options & 1;
    m_keyboard = (options & 4) != 0;
    // Small thresholds, from -7 to 7, are what moves can fall on either side of; option bit 1
    // takes any 32-bit value instead.
    const int precision = (options & 2) ? in.i32() : in.i8() % 8;
    // Braces evaluate from left to right, so x is read before y.
    const POINT cursor = {in.i16(), in.i16()};
    zorsim::setDoubleClickTime(doubleClickTime);
    zorsim::setTickCount(start);
    zorsim::setCursorPos(cursor.x, cursor.y);
    // The object lives in static storage and is not deleted, so the destructor ends its mode
    // explicitly.
    m_keys = new (g_managerPlace) CKBManager;
    m_device = std::make_unique<ZORInputDevice>();
    ZORInputInit init;
    init.hWnd = m_window;
    init.hInstance = zorsim::instance();
    init.bMouse = mouse ? 1 : 0;
    init.bKeyboard = m_keyboard ? 1 : 0;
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
    // The events of those clicks belong to no step. The model is made only after them and starts
    // with no click behind it.
    m_sink.events.clear();
    m_model.emplace(mouse, precision, doubleClickTime, start, cursor);
    m_model->advanceTicks(start);
    m_model->setFocusWindow(m_window);
    trace("start: double-click time " + std::to_string(doubleClickTime) + ", tick " +
          std::to_string(start) + (mouse ? ", mouse" : ", no mouse") +
          (m_keyboard ? ", keyboard" : "") + ", threshold " + std::to_string(precision) +
          ", cursor " + std::to_string(cursor.x) + "," + std::to_string(cursor.y));
}

// The mode ends while the device and the windows still exist. The procedure is removed because it
// holds `this`.
Harness::~Harness() {
    m_keys->EndWindowMessageMode();
    m_device.reset();
    zorsim::setWindowProcedure(nullptr);
    zorsim::reset();
}

void Harness::fail(const std::string& why) {
    std::fprintf(stderr, "message fuzzer: %s\nthe last steps, oldest first:\n", why.c_str());
    for (const std::string& line : m_trace)
        std::fprintf(stderr, "  %s\n", line.c_str());
    std::abort();
}

void Harness::trace(const std::string& line) {
    // Only the last 64 steps are kept, enough to show what led to a failure without growing over a
    // long input.
    if (m_trace.size() == 64)
        m_trace.pop_front();
    m_trace.push_back(line);
}

POINT Harness::screenOf(POINT client) const {
    return {client.x + m_origin[0].x, client.y + m_origin[0].y};
}

// One message, stamped with its own time and position through the window procedure, or
// (without a stamp) handed straight to the manager as it arrives. `screenFails`,
// `trackFails`: the ClientToScreen or TrackMouseEvent the message has the manager call fails.
void Harness::deliver(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                      const std::optional<Stamp>& stamp, bool screenFails, bool trackFails) {
    ++m_messages;
    m_changed = true;
    // Asked before the model takes the message, since that can change the answer.
    // checkInvariants() uses the count to tell when transitions must have been dropped.
    if (m_model->makesTransition(window, msg, wParam, lParam))
        ++m_pushed;
    // A fault is armed only when the model expects the call; otherwise it would stay armed and hit
    // some later one.
    screenFails = screenFails && m_model->placesOnScreen(window, msg);
    trackFails = trackFails && m_model->asksForLeaving(window, msg);
    if (screenFails)
        zorsim::failNext(Op::ClientToScreen, FALSE, 1, Target::System);
    if (trackFails)
        zorsim::failNext(Op::TrackMouseEvent, FALSE, 1, Target::System);
    // The model gets the message with the same faults as the manager. Without a stamp it uses its
    // own now().
    m_model->message(window, msg, wParam, lParam, stamp ? *stamp : m_model->now(), screenFails,
                     trackFails);
    if (stamp)
        zorsim::sendMessage(window, msg, wParam, lParam, stamp->time, stamp->pos);
    else
        m_keys->OnWindowMessage(window, msg, wParam, lParam);
    if (!m_model->inMode()) // ended: nothing waits, nothing was dropped
        m_pushed = 0, m_droppedThen = 0;
    checkManager();
}

void Harness::setThreadKey(BYTE vk, BYTE value) {
    char text[32];
    std::snprintf(text, sizeof text, "key 0x%02X = 0x%02X", vk, value);
    trace(text);
    m_changed = true;
    // Kept here as well, because outside the mode checkNothingHeld() judges the buttons by the
    // thread's keys.
    m_thread[vk] = value;
    zorsim::setVirtualKey(vk, value);
    m_model->setKey(vk, value);
}

void Harness::advance(DWORD ticks) {
    if (!ticks)
        return;
    // Both clocks move together. m_changed is left alone: time passing is no new input, so polls
    // around it can still count as quiet.
    zorsim::advanceTicks(ticks);
    m_model->advanceTicks(ticks);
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
    // The manager keeps appending to m_observed through this pointer while it observes, and
    // checkManager() empties the list after each comparison.
    check(m_keys->ObserveTransitions(on ? observe : nullptr, &m_observed),
          "ObserveTransitions failed");
    m_model->observe(on);
    checkManager();
}

void Harness::checkManager() {
    const Model& model = *m_model;
    check(m_keys->IsWindowMessageMode() == model.inMode(), "IsWindowMessageMode");
    check(m_keys->ExtraButtons() == model.extraButtons(), "ExtraButtons");
    check(m_keys->FrameFromMessages() == model.frameSetting(), "FrameFromMessages");
    // When the setting changes, what the host was told of X1 and X2 no longer has to match them.
    // They are left out of the comparison until a poll finds both up.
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
    // With nothing waiting there is no transition to compare, only the answer itself.
    if (any)
        check(zorcheck::sameTransition(oldest, waiting.front().transition), [&] {
            return "the oldest transition " + describe(oldest) + ", expected " +
                   describe(waiting.front().transition);
        });
    check(m_keys->DroppedTransitions() == model.dropped(), [&] {
        return "DroppedTransitions " + std::to_string(m_keys->DroppedTransitions()) +
               ", expected " + std::to_string(model.dropped());
    });
    // Messages can take or release the capture, so it is compared after each step as well.
    check(zorsim::capture() == model.capture(), "the mouse capture");
    checkKeys();
    const std::vector<CKBTransition> observed = m_model->takeObserved();
    // The sizes come first so that the loop below stays inside both lists.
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

// A fault is injected only into a call the poll makes, which the model says.
void Harness::dealMouse(bool cursorFails, bool keyStateFails) {
    // Asked before the model's own poll, which uses up the state the answer depends on.
    const Model::Asks asks = m_model->nextPollAsks();
    cursorFails = cursorFails && asks.cursor;
    keyStateFails = keyStateFails && asks.keys;
    trace(std::string("DealMouse at tick ") + std::to_string(m_model->ticks()) + ", " +
          std::to_string(m_keys->WaitingTransitions()) + " waiting" +
          (cursorFails ? ", GetCursorPos fails" : "") +
          (keyStateFails ? ", GetKeyboardState fails" : ""));
    if (cursorFails)
        zorsim::failNext(Op::GetCursorPos, FALSE, 1, Target::System);
    if (keyStateFails)
        zorsim::failNext(Op::GetKeyboardState, FALSE, 1, Target::System);
    // The setting as it stood for this poll, by which checkInvariants() judges its events.
    const bool extras = m_keys->ExtraButtons();
    const std::vector<Event> expected = m_model->dealMouse(cursorFails, keyStateFails);
    // The sink and the call log are emptied right before the poll, so what is checked below comes
    // from it alone.
    m_sink.events.clear();
    zorsim::clearCalls();
    check(m_device->DealMouse() == 0, "DealMouse failed");
    check(m_sink.events == expected, [&] { return difference(expected, m_sink.events); });
    const auto made = [](Op op, Target target) { return !zorsim::calls(op, target).empty(); };
    // Compared for equality: a call that was expected but not made fails, and so does one made
    // without need.
    check(made(Op::GetCursorPos, Target::System) == asks.cursor, "GetCursorPos made or not");
    check(made(Op::GetKeyboardState, Target::System) == asks.keys, "GetKeyboardState made or not");
    check(made(Op::GetDeviceState, Target::Mouse) == asks.mouse, "the mouse read or not");
    // A second, separate expectation, when the model has one: polling once after several messages
    // must give the same button events as polling after each.
    if (const auto& reference = m_model->reference()) {
        const std::vector<Event> got = Model::buttonEvents(m_sink.events);
        check(got == *reference, [&] {
            return "the button events differ from a poll after each message's: " +
                   difference(*reference, got);
        });
    }
    checkInvariants(m_sink.events, extras, cursorFails || keyStateFails);
}

// What holds whatever the model says.
void Harness::checkInvariants(const std::vector<Event>& got, bool extras, bool faulted) {
    for (const Event& e : got) {
        check(knownCode(e.code), [&] { return "an event of code " + std::to_string(e.code); });
        check(wellFormed(e), [&] { return "the event " + describe(e); });
        check(extras || !extraCode(e.code), "an extra button's event, not asked for");
        // m_held follows the events alone, so it is the host's view of the buttons, apart from
        // what the model or the manager believes.
        m_held.take(e);
    }
    check(m_keys->WaitingTransitions() == 0, "transitions left waiting after DealMouse");
    check(CKBWaitingSteps(m_keys) == 0, "key events left waiting after DealMouse");
    const unsigned char buttons = m_model->buttons();
    // Only in the mode do the messages set the button keys; outside it the model's buttons are no
    // measure for the array.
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
    // More transitions than the capacity since the last poll cannot all have waited, so the
    // dropped count must have risen. This catches a loss that goes uncounted.
    if (m_pushed > CKB_TRANSITION_CAPACITY)
        check(dropped > m_droppedThen, [&] {
            return std::to_string(m_pushed) + " transitions since the last poll, none dropped";
        });
    m_pushed = 0;
    m_droppedThen = dropped;
    // The device answers 0 during a chord and 1 without one.
    check(m_device->IsFullEndDoubleButtonDown() == (m_model->chord() ? 0 : 1),
          "IsFullEndDoubleButtonDown");
    const POINT seen = *m_device->GetCursorPos();
    check(seen.x == m_model->cursorSeen().x && seen.y == m_model->cursorSeen().y,
          "GetCursorPos after DealMouse");
    // With the extra buttons reported and both up, the host's view can start again from released.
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
    // During a chord the left and right buttons are not compared one by one; the middle one always
    // is.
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
    // The parity of the message count picks the ending, so different inputs try both ways of
    // letting go: a lost focus or a button-up for each button.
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
        // The buttons are read again for each entry, since the message before may have changed
        // them.
        for (const auto& up : ups)
            if (m_model->buttons() & up.bit)
                deliver(window, up.msg, up.wParam, packLParam(m_client, false), std::nullopt);
    }
    // The thread's keys are let go too, because polls outside the mode read those instead of the
    // messages.
    for (BYTE vk : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2})
        if (m_thread[vk])
            setThreadKey(vk, 0);
    // The first poll takes the releases; the second gives anything still owed a chance to arrive
    // before the host's view is checked.
    dealMouse(false, false);
    dealMouse(false, false);
    check(m_model->buttons() == 0, "a button down after every release");
    check(m_device->IsFullEndDoubleButtonDown() == 1, "a chord after every release");
    checkNothingHeld("once every button is up");
    // Checked whatever the mode, against the events alone: each press told must have had its
    // release by now.
    check(!m_held.left && !m_held.right && !m_held.middle, "a press the host was told of, "
                                                           "never released");
    trace("EndWindowMessageMode");
    // The destructor ends the mode once more, so EndWindowMessageMode() has to bear a second call.
    m_keys->EndWindowMessageMode();
    m_model->endMode();
    checkManager();
}

} // namespace zorfuzz
