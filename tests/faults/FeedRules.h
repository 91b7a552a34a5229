// What the tests' models of the keyboard manager's message-fed mode (CheckedHost's and the
// message fuzzer's) share: how Windows packs the window messages the manager reads, and the
// bound on the transitions it keeps, as its documentation states them.
#pragma once

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <deque>

namespace zorcheck {

// The signed 16-bit word of `bits` at bit `shift`: a coordinate or a wheel turn.
inline LONG signedWord(std::uint64_t bits, int shift) {
    const LONG word = static_cast<LONG>((bits >> shift) & 0xFFFF);
    return word >= 0x8000 ? word - 0x10000 : word;
}

// x in the low word, y in the high word (lParam, GetMessagePos).
inline POINT pointOf(std::uint64_t bits) {
    return {signedWord(bits, 0), signedWord(bits, 16)};
}

// The buttons a button message names (an X button message in the high word of wParam) and
// whether it presses them (a double-click message does); false for any other message.
inline bool buttonMessage(UINT msg, WPARAM wParam, unsigned char& buttons, bool& press) {
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        buttons = CKB_LBUTTON;
        press = msg != WM_LBUTTONUP;
        return true;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        buttons = CKB_RBUTTON;
        press = msg != WM_RBUTTONUP;
        return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        buttons = CKB_MBUTTON;
        press = msg != WM_MBUTTONUP;
        return true;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
    case WM_XBUTTONUP: {
        const std::uint64_t which = (static_cast<std::uint64_t>(wParam) >> 16) & 0xFFFF;
        buttons = static_cast<unsigned char>(((which & XBUTTON1) ? CKB_XBUTTON1 : 0) |
                                             ((which & XBUTTON2) ? CKB_XBUTTON2 : 0));
        press = msg != WM_XBUTTONUP;
        return true;
    }
    }
    return false;
}

// Whether a message to `window` takes its input away: the focus, the application's
// activation, or the mouse capture gone to another window (or to none).
inline bool losesInput(UINT msg, WPARAM wParam, LPARAM lParam, HWND window) {
    return msg == WM_KILLFOCUS || (msg == WM_ACTIVATEAPP && !wParam) ||
           (msg == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) != window);
}

// The messages whose taking from the queue changes the thread's key state: the keyboard's and
// the mouse's, in the client area and outside it.
inline bool changesKeyState(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
           (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) ||
           (msg >= WM_NCMOUSEMOVE && msg <= WM_NCXBUTTONDBLCLK);
}

// The end of what takes input messages without the window procedure seeing them: a capture
// gone, the modal loops of a move or resize and of a menu.
inline bool endsModalInput(UINT msg) {
    return msg == WM_CAPTURECHANGED || msg == WM_EXITSIZEMOVE || msg == WM_EXITMENULOOP;
}

// The buttons whose presses and releases make transitions: X1 and X2 only for a manager asked
// for the extra buttons; without it their messages only set the array's bytes.
inline unsigned char reportedButtons(bool extras) {
    return static_cast<unsigned char>(CKB_LBUTTON | CKB_RBUTTON | CKB_MBUTTON |
                                      (extras ? CKB_XBUTTON1 | CKB_XBUTTON2 : 0));
}

// The extra buttons and the events of their presses and releases.
struct ExtraButton {
    unsigned char bit;
    unsigned int down, up;
};
constexpr ExtraButton kExtraButtons[] = {{CKB_XBUTTON1, IM_XBUTTON1DOWN, IM_XBUTTON1UP},
                                         {CKB_XBUTTON2, IM_XBUTTON2DOWN, IM_XBUTTON2UP}};

inline bool sameTransition(const CKBTransition& a, const CKBTransition& b) {
    return a.pt.x == b.pt.x && a.pt.y == b.pt.y && a.time == b.time && a.hwheel == b.hwheel &&
           a.buttons == b.buttons && a.pressed == b.pressed && a.released == b.released &&
           a.modifiers == b.modifiers;
}

// A transition with the turn of the vertical wheel it brings in a frame made from the
// messages (CKBManager::SetFrameFromMessages), which CKBTransition has no field for.
struct Turned {
    CKBTransition transition;
    int turn;
};

inline CKBTransition& transitionOf(CKBTransition& t) {
    return t;
}
inline CKBTransition& transitionOf(Turned& t) {
    return t.transition;
}
inline int* turnOf(CKBTransition&) {
    return nullptr;
}
inline int* turnOf(Turned& t) {
    return &t.turn;
}

inline int clampedSum(int a, int b) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

// Keeps a new transition (a CKBTransition, or a Turned one). Past CKB_TRANSITION_CAPACITY
// waiting, it merges into the newest one kept, which takes its place, time, buttons and
// modifiers, adds up the wheels' turns (at most to the int's range) and presses and releases
// what differs from the one before it; a merged transition that then changes nothing is
// removed. `dropped` counts the transitions that lost their own step: one for a merge, two for
// a removal.
template <class Entry>
void keepTransition(std::deque<Entry>& waiting, Entry entry, unsigned long& dropped) {
    if (waiting.size() < CKB_TRANSITION_CAPACITY) {
        waiting.push_back(entry);
        return;
    }
    const unsigned char before = transitionOf(waiting[waiting.size() - 2]).buttons;
    CKBTransition& newest = transitionOf(waiting.back());
    const CKBTransition& t = transitionOf(entry);
    const int hwheel = clampedSum(newest.hwheel, t.hwheel);
    newest = t;
    newest.hwheel = hwheel;
    newest.pressed = static_cast<unsigned char>(t.buttons & ~before);
    newest.released = static_cast<unsigned char>(before & ~t.buttons);
    int* const turn = turnOf(waiting.back());
    if (turn)
        *turn = clampedSum(*turn, *turnOf(entry));
    ++dropped;
    if (!newest.pressed && !newest.released && !newest.hwheel && !(turn && *turn)) {
        waiting.pop_back();
        ++dropped;
    }
}

} // namespace zorcheck
