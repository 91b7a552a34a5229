#include <ZORDll/ZORInput.h>

#include "../device/Interfaces.h"
#include "../platform/talutil/Frame.h"
#include "../platform/talutil/KeyEvents.h"
#include "MouseEvents.h"

#include <TalUtil/KBManager.h>

using namespace zordll;

namespace {

// What a sink set without a keyboard manager sees: every key and button up.
constexpr BYTE kNoKeys[256] = {};

// CKBAskFrame's answer: the flags of a poll made from the messages, the steps waiting.
constexpr unsigned kFrameOn = unsigned{CKB_FRAME_ON} << CKB_FRAME_FLAGS_SHIFT;
constexpr unsigned kFrameCursor = unsigned{CKB_FRAME_CURSOR} << CKB_FRAME_FLAGS_SHIFT;
constexpr unsigned kFrameNoWheel = unsigned{CKB_FRAME_NO_WHEEL} << CKB_FRAME_FLAGS_SHIFT;

// Marks what most calls do not see: a button held or changing, a chord, a drag, a wheel
// turn. The compiler then lays out a call with the buttons up, at rest or moving, as one
// straight run of code, which is what has to be fetched again after the keyboard manager's
// platform call.
constexpr bool rarely(bool condition) {
#if defined(__GNUC__)
    return __builtin_expect(condition, false);
#else
    return condition;
#endif
}

// The three kinds of step a DealMouse call makes: the motion up to a transition of a
// message-fed keyboard manager, the transition itself, and the call's own step at the cursor
// now.
enum class StepKind { Motion, Transition, Own };

// What every event of one step carries besides its code, and the step's own time and place.
struct Step {
    StepKind kind;
    ZORInputSink& sink;
    const BYTE* keys; // the keyboard manager's live array
    int position;
    unsigned int modifiers;
    const DWORD& doubleClickTime; // the device's, as it is when a release is timed
    DWORD messageTime;            // a transition's and its motion's; unused by the own step

    void send(unsigned int code, int value) const { sink.OnInputMessage(code, value, modifiers); }
    void send(unsigned int code) const { send(code, position); }
    // The tick count of a release: a transition's is its message's; the call's own step reads
    // the clock when it times one.
    DWORD releaseTime() const { return kind == StepKind::Own ? ::GetTickCount() : messageTime; }
};

// The device's button machines, which every step of a call takes further.
struct Machines {
    int& chord;
    int& left;
    int& right;
    int& middle;
};

struct ClickButton {
    int vk;
    unsigned int down, up, doubleClick;
    ReleaseClock& lastRelease;
};

// Press and release edges of the left or right button, with double clicks timed from
// release to release. Inline, so that each button's constants fold into DealMouse.
inline void dealClickButton(const Step& step, const ClickButton& button, int& seenDown) {
    if (rarely(keyDown(step.keys, button.vk))) {
        if (rarely(!seenDown))
            step.send(button.down);
        seenDown = 1;
    } else if (rarely(seenDown)) {
        const bool doubleClick =
            releaseIsDoubleClick(button.lastRelease, step.doubleClickTime, step.releaseTime());
        step.send(button.up);
        if (doubleClick)
            step.send(button.doubleClick);
        seenDown = 0;
    }
}

void dealMiddleButton(const Step& step, int& seenDown) {
    if (rarely(keyDown(step.keys, VK_MBUTTON))) {
        if (rarely(!seenDown)) {
            seenDown = 1;
            step.send(IM_MBUTTONDOWN);
        }
    } else if (rarely(seenDown)) {
        step.send(IM_MBUTTONUP);
        seenDown = 0;
    }
}

// A drag: the middle button down, or the left and the right button both; taken from the
// modifier bits, which are the same test of the same key bytes, in one branch.
constexpr bool dragging(unsigned int modifiers) {
    constexpr unsigned int kChord = IMF_LBUTTON | IMF_RBUTTON;
    return ((modifiers & IMF_MBUTTON) != 0) | ((modifiers & kChord) == kChord);
}

bool chordDown(const BYTE* keys) {
    return keyDown(keys, VK_LBUTTON) && keyDown(keys, VK_RBUTTON);
}

bool chordUp(const BYTE* keys) {
    return !keyDown(keys, VK_LBUTTON) && !keyDown(keys, VK_RBUTTON);
}

// Left and right press and release edges, with double clicks timed from release to release.
void dealClicks(const Step& step, int& leftDown, int& rightDown) {
    dealClickButton(step,
                    {VK_LBUTTON, IM_LBUTTONDOWN, IM_LBUTTONUP, IM_LBUTTONDBLCLK, g_lastLButtonUp},
                    leftDown);
    dealClickButton(step,
                    {VK_RBUTTON, IM_RBUTTONDOWN, IM_RBUTTONUP, IM_RBUTTONDBLCLK, g_lastRButtonUp},
                    rightDown);
}

// The click edges, frozen while the chord of both buttons is in progress: the step that sees
// the chord end sends none of them.
void dealChordAndClicks(const Step& step, int& chord, int& leftDown, int& rightDown) {
    if (rarely(chordDown(step.keys)))
        chord = 1;
    if (rarely(chord)) {
        if (chordUp(step.keys))
            chord = 0;
        return;
    }
    dealClicks(step, leftDown, rightDown);
}

// The drag pair of a step whose buttons drag, from where the previous step was; true when
// it was sent.
bool sendDrag(const Step& step, POINT from, POINT to) {
    if (!rarely(dragging(step.modifiers)))
        return false;
    step.send(IM_DRAGX, delta(from.x, to.x));
    step.send(IM_DRAGY, delta(from.y, to.y));
    return true;
}

// The presses and releases of X1 and X2 a transition brought.
void dealExtraButtons(const Step& step, const CKBTransition& transition) {
    constexpr struct {
        unsigned char bit;
        unsigned int down, up;
    } kExtra[] = {{CKB_XBUTTON1, IM_XBUTTON1DOWN, IM_XBUTTON1UP},
                  {CKB_XBUTTON2, IM_XBUTTON2DOWN, IM_XBUTTON2UP}};
    for (const auto& button : kExtra)
        if (transition.pressed & button.bit)
            step.send(button.down);
        else if (transition.released & button.bit)
            step.send(button.up);
}

// The motion up to a transition's message, with the buttons and keys as the step before it
// left them: a drag while they drag, else a move past the threshold; as a call made at the
// last mouse move before the message would see it.
void dealMotion(const Step& step, POINT from, POINT to, int precision) {
    if (!sendDrag(step, from, to) && movedPast(from, to, precision))
        step.send(IM_MOUSEMOVE);
}

// One transition the manager has presented in its array, as a host that polls after every
// message sees it, the cursor having come from `from` (normally its own place), with the turn
// of the vertical wheel it brings in a frame made from the messages. Such a host's poll at the
// message that ends a chord sends no click, and its next one, before any later message, the
// release of the button held before the chord: both are this transition's, so it sends that
// release last, at its own place and time.
void dealTransition(const Step& step, const CKBTransition& transition, int turn, POINT from,
                    int precision, bool extraButtons, Machines machines) {
    const bool moved = movedPast(from, transition.pt, precision);
    const bool chordHeld = machines.chord != 0;
    bool quiet = !sendDrag(step, from, transition.pt);
    if (rarely(turn != 0)) {
        quiet = false;
        step.send(IM_WHEEL, turn);
    }
    if (extraButtons && transition.hwheel != 0) {
        quiet = false;
        step.send(IM_HWHEEL, transition.hwheel);
    }
    dealChordAndClicks(step, machines.chord, machines.left, machines.right);
    dealMiddleButton(step, machines.middle);
    if (extraButtons)
        dealExtraButtons(step, transition);
    if (quiet && moved)
        step.send(IM_MOUSEMOVE);
    if (rarely(chordHeld && !machines.chord))
        dealClicks(step, machines.left, machines.right);
}

// A key event or character as its own step: its code and value, the buttons the array holds
// and the modifier keys of its message.
void sendKeyEvent(ZORInputSink& sink, const BYTE* keys, const CKBKeyEvent& event) {
    constexpr unsigned int kCodes[] = {IM_KEYDOWN, IM_KEYUP, IM_KEYREPEAT, IM_CHAR};
    constexpr unsigned int kButtons = IMF_LBUTTON | IMF_RBUTTON | IMF_MBUTTON;
    if (event.kind < CKB_KEY_DOWN || event.kind > CKB_KEY_CHAR)
        return;
    const unsigned int modifiers = (modifiersOf(keys) & kButtons) |
                                   ((event.modifiers & CKB_SHIFT) ? IMF_SHIFT : 0u) |
                                   ((event.modifiers & CKB_CONTROL) ? IMF_CONTROL : 0u) |
                                   ((event.modifiers & CKB_ALT) ? IMF_ALT : 0u);
    const int value = event.kind == CKB_KEY_CHAR ? static_cast<int>(event.codePoint)
                                                 : event.scanCode | event.virtualKey << 8;
    sink.OnInputMessage(kCodes[event.kind - CKB_KEY_DOWN], value, modifiers);
}

// The key events and characters the window received before the next waiting transition (all,
// with none waiting), at most `budget` of them, while the call still has its sink and manager.
void dealKeyEvents(ZORInputSink* const& sink, CKBManager* const& manager, CKBManager* keys,
                   int& budget) {
    const BYTE* const array = reinterpret_cast<const BYTE*>(keys);
    CKBKeyEvent event;
    for (; budget > 0 && sink && manager == keys && CKBNextKeyEvent(keys, &event); --budget)
        sendKeyEvent(*sink, array, event);
}

bool samePoint(POINT a, POINT b) {
    return a.x == b.x && a.y == b.y;
}

// A motion or transition step at a transition's place and time.
Step stepAt(StepKind kind, ZORInputSink& sink, const BYTE* keys, const CKBTransition& transition,
            const DWORD& doubleClickTime) {
    return {
        kind,           sink, keys, packPosition(transition.pt), modifiersOf(keys), doubleClickTime,
        transition.time};
}

// Takes the oldest transition waiting, with the turn of the vertical wheel it brings when the
// call reports those (`turns`).
bool takeTransition(CKBManager* keys, bool turns, CKBTransition& next, int& turn) {
    turn = 0;
    return turns ? CKBTakeTransition(keys, &next, &turn) != 0 : keys->NextTransition(&next);
}

// Delivers the transitions of a message-fed keyboard manager, oldest first, each after the
// key events that came before it and the motion that led to it, then the key events after the
// last one, and returns where the last transition happened: those waiting when the call
// began, and those a sink's own message pump adds meanwhile, up to twice each bound, so that
// the call ends. It stops early when a sink's call leaves the device without a sink or with
// another manager. With `turns`, a transition also sends the vertical wheel's turn it brings.
// Out of line: most calls have none.
[[gnu::noinline]] POINT dealTransitions(ZORInputSink* const& sink, CKBManager* const& manager,
                                        POINT from, const int& precision,
                                        const DWORD& doubleClickTime, Machines machines,
                                        bool turns) {
    CKBManager* const keys = manager;
    const BYTE* const array = reinterpret_cast<const BYTE*>(keys);
    const bool extraButtons = keys->ExtraButtons();
    int keyBudget = 2 * CKB_KEY_EVENT_CAPACITY;
    CKBTransition next;
    for (int taken = 0;; ++taken) {
        dealKeyEvents(sink, manager, keys, keyBudget);
        if (taken == 2 * CKB_TRANSITION_CAPACITY || !sink || manager != keys ||
            !keys->PeekTransition(&next))
            break;
        if (!samePoint(from, next.pt)) {
            dealMotion(stepAt(StepKind::Motion, *sink, array, next, doubleClickTime), from, next.pt,
                       precision);
            from = next.pt;
        }
        int turn;
        if (!sink || manager != keys || !takeTransition(keys, turns, next, turn))
            break;
        dealTransition(stepAt(StepKind::Transition, *sink, array, next, doubleClickTime), next,
                       turn, from, precision, extraButtons, machines);
        from = next.pt;
    }
    return from;
}

// A poll after one made from the messages asks the manager first. With the setting still on it
// reads no mouse and takes the cursor from the messages, or from GetCursorPos when they cannot
// know it; off again, it reads the mouse as a poll without it does, and leaves the module's
// table of framed devices. Returns CKBAskFrame's answer. Out of line: most polls make no frame
// from the messages.
[[gnu::noinline]] unsigned askFirst(ZORInputDevice& device, const CKBManager* manager,
                                    POINT& cursor, void (*readMouse)(ZORInputDevice&)) {
    const unsigned answer = CKBAskFrame(manager, 1, &cursor);
    if (!(answer & kFrameOn)) {
        setFramed(&device, false);
        readMouse(device);
        ::GetCursorPos(&cursor);
    } else if (!(answer & kFrameCursor)) {
        ::GetCursorPos(&cursor);
    }
    return answer;
}

} // namespace

// Reads the mouse for its wheel, giving it up again afterwards when asked to.
void ZORInputDevice::ReadMouseForEvents() {
    if (!m_pMouse)
        return;
    m_pMouse->Acquire();
    readStateOrZero(m_pMouse, sizeof m_MouseState, &m_MouseState);
    if (m_bStopMouseAcquire)
        m_pMouse->Unacquire();
}

const BYTE* ZORInputDevice::RefreshKeyArray() {
    if (!m_pKBManager)
        return kNoKeys;
    m_pKBManager->Refresh();
    return reinterpret_cast<const BYTE*>(m_pKBManager);
}

// flatten compiles the steps DealMouse calls (the mouse read, the key array's refresh, the
// modifiers and the button steps) into it: after each platform call the module's code goes
// on in the same function, instead of in small pieces of several functions, each of which the
// platform call before it has pushed out of the caches.
//
// A keyboard manager asked to make frames from its window's messages
// (CKBManager::SetFrameFromMessages) is asked first, when the device's previous poll made its
// frame so (`framed`): the poll then reads no mouse, takes the cursor from the messages when
// they know it, and sends the vertical wheel's turns the transitions bring instead of
// DirectInput's. Otherwise the manager is asked after the cursor's read, where a poll of 1.2
// asked for the transitions waiting; a poll that finds the setting on there still reads the
// mouse and sends its wheel, and the next one makes its frame from the messages. The poll
// after one made from the messages sends no DirectInput turn: DirectInput's count then holds
// those the messages gave.
[[gnu::flatten]] long ZORInputDevice::DealMouse() {
    if (!m_pSink)
        return 1;
    POINT old = m_ptCursor;
    unsigned asked = 0;
    if (rarely(wasFramed(this)) && m_pKBManager) {
        asked = askFirst(*this, m_pKBManager, m_ptCursor,
                         [](ZORInputDevice& device) { device.ReadMouseForEvents(); });
    } else {
        ReadMouseForEvents();
        ::GetCursorPos(&m_ptCursor);
        if (m_pKBManager)
            asked = CKBAskFrame(m_pKBManager, 0, &m_ptCursor);
    }
    if (rarely(asked != 0)) {
        if ((asked & kFrameOn) && !(asked & kFrameNoWheel))
            setFramed(this, true);
        if (asked & CKB_FRAME_WAITING_MASK)
            old =
                dealTransitions(m_pSink, m_pKBManager, old, m_nMousePrecision, m_dwDoubleClickTime,
                                {m_bBothButtons, m_bLButtonDown, m_bRButtonDown, m_bMButtonDown},
                                (asked & kFrameNoWheel) != 0);
        if (!m_pSink)
            return 0;
    }
    const BYTE* keys = RefreshKeyArray();

    // Taken before any event is sent: the move test, the position, the modifiers and the
    // drag test. The button steps read the array again, so a change the sink makes during
    // delivery is seen by the later steps.
    const POINT now = m_ptCursor;
    const bool moved = movedPast(old, now, m_nMousePrecision);
    const Step step{StepKind::Own,       *m_pSink, keys, packPosition(now), modifiersOf(keys),
                    m_dwDoubleClickTime, 0};
    bool quiet = !sendDrag(step, old, now);
    const LONG wheel = m_MouseState.lZ;
    if (rarely(wheel != 0) && !(asked & kFrameNoWheel)) {
        quiet = false;
        step.send(IM_WHEEL, wheel);
    }
    dealChordAndClicks(step, m_bBothButtons, m_bLButtonDown, m_bRButtonDown);
    dealMiddleButton(step, m_bMButtonDown);
    if (quiet && moved)
        step.send(IM_MOUSEMOVE);
    return 0;
}

int ZORInputDevice::IsFullEndDoubleButtonDown() const {
    return m_bBothButtons ? 0 : 1;
}
