#include <ZORDll/ZORInput.h>

#include "../device/Interfaces.h"
#include "MouseEvents.h"

#include <TalUtil/KBManager.h>

using namespace zordll;

namespace {

// What a sink set without a keyboard manager sees: every key and button up.
constexpr BYTE kNoKeys[256] = {};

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

// What every event of one DealMouse call carries besides its code.
struct Poll {
    ZORInputSink& sink;
    const BYTE* keys; // the keyboard manager's live array
    int position;
    unsigned int modifiers;
    const DWORD& doubleClickTime; // the device's, as it is when a release is timed

    void send(unsigned int code, int value) const { sink.OnInputMessage(code, value, modifiers); }
    void send(unsigned int code) const { send(code, position); }
};

struct ClickButton {
    int vk;
    unsigned int down, up, doubleClick;
    ReleaseClock& lastRelease;
};

// Press and release edges of the left or right button, with double clicks timed from
// release to release. Inline, so that each button's constants fold into DealMouse.
inline void dealClickButton(const Poll& poll, const ClickButton& button, int& seenDown) {
    if (rarely(keyDown(poll.keys, button.vk))) {
        if (rarely(!seenDown))
            poll.send(button.down);
        seenDown = 1;
    } else if (rarely(seenDown)) {
        const bool doubleClick = releaseIsDoubleClick(button.lastRelease, poll.doubleClickTime);
        poll.send(button.up);
        if (doubleClick)
            poll.send(button.doubleClick);
        seenDown = 0;
    }
}

void dealMiddleButton(const Poll& poll, int& seenDown) {
    if (rarely(keyDown(poll.keys, VK_MBUTTON))) {
        if (rarely(!seenDown)) {
            seenDown = 1;
            poll.send(IM_MBUTTONDOWN);
        }
    } else if (rarely(seenDown)) {
        poll.send(IM_MBUTTONUP);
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

// Left and right press and release edges, frozen while the chord of both is in progress.
void dealChordAndClicks(const Poll& poll, int& chord, int& leftDown, int& rightDown) {
    if (rarely(chordDown(poll.keys)))
        chord = 1;
    if (rarely(chord)) {
        if (chordUp(poll.keys))
            chord = 0;
        return;
    }
    dealClickButton(poll,
                    {VK_LBUTTON, IM_LBUTTONDOWN, IM_LBUTTONUP, IM_LBUTTONDBLCLK, g_lastLButtonUp},
                    leftDown);
    dealClickButton(poll,
                    {VK_RBUTTON, IM_RBUTTONDOWN, IM_RBUTTONUP, IM_RBUTTONDBLCLK, g_lastRButtonUp},
                    rightDown);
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
[[gnu::flatten]] long ZORInputDevice::DealMouse() {
    if (!m_pSink)
        return 1;
    const POINT old = m_ptCursor;
    ReadMouseForEvents();
    ::GetCursorPos(&m_ptCursor);
    const BYTE* keys = RefreshKeyArray();

    // Taken before any event is sent: the move test, the position, the modifiers and the
    // drag test. The button steps read the array again, so a change the sink makes during
    // delivery is seen by the later steps.
    const POINT now = m_ptCursor;
    const bool moved = movedPast(old, now, m_nMousePrecision);
    const Poll poll{*m_pSink, keys, packPosition(now), modifiersOf(keys), m_dwDoubleClickTime};
    bool quiet = true;
    if (rarely(dragging(poll.modifiers))) {
        quiet = false;
        poll.send(IM_DRAGX, delta(old.x, now.x));
        poll.send(IM_DRAGY, delta(old.y, now.y));
    }
    if (rarely(m_MouseState.lZ != 0)) {
        quiet = false;
        poll.send(IM_WHEEL, m_MouseState.lZ);
    }
    dealChordAndClicks(poll, m_bBothButtons, m_bLButtonDown, m_bRButtonDown);
    dealMiddleButton(poll, m_bMButtonDown);
    if (quiet && moved)
        poll.send(IM_MOUSEMOVE);
    return 0;
}

int ZORInputDevice::IsFullEndDoubleButtonDown() const {
    return m_bBothButtons ? 0 : 1;
}
