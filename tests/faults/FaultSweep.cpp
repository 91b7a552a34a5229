// Fault sweep: a host script of many steps is run once as it is, and, for every step, once
// more for every fault the simulation can inject, injected at that step and left to act
// from there on (used up once, twice, or never). Every call of every run is checked by the
// reference model of CheckedHost; every run ends with its devices destroyed and checks that
// no interface is left alive and none was used after its release.
//
// Each faulted run is a forked child of the unfaulted run, forked just before its step, so
// it starts from exactly the state a fresh run would have reached there and cannot disturb
// any other run (the module's release clocks are process-wide).
//
//   zordll_fault_sweep            every step with every fault
//   zordll_fault_sweep --jobs N   N runs at a time (default 2)
#include "CheckedHost.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using zorcheck::CheckedHost;
using zorcheck::InitRequest;
using zorcheck::KeySetting;
using zorcheck::SinkCall;
using zorsim::Op;
using zorsim::Target;

namespace {

struct Step {
    const char* name;
    std::function<void(CheckedHost&)> run;
};

constexpr int A = 0, B = 1, C = 2;

InitRequest request(bool keyboard, bool mouse, int sink = 0, int kbManager = 0, int precision = 2,
                    InitRequest::Kind kind = InitRequest::Valid) {
    InitRequest s;
    s.kind = kind;
    s.keyboard = keyboard;
    s.mouse = mouse;
    s.sink = sink;
    s.kbManager = kbManager;
    s.precision = precision;
    return s;
}

void poll(CheckedHost& h, int slot, DWORD after) {
    h.advanceTicks(after);
    h.dealMouse(slot);
}

// One modifier key held while each button goes down, is held with the cursor moving, and
// goes up; then a second passes, so that the script's next release is a single click.
void modifierWithEveryButton(CheckedHost& h, BYTE modifier) {
    h.setVirtualKey(modifier, 0x80);
    LONG at = 300;
    for (const BYTE button : {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON})
        for (const BYTE held : {0x80, 0x80, 0x00}) {
            h.setVirtualKey(button, held);
            at += 5;
            h.setCursor(at, at + 1);
            poll(h, A, 16);
        }
    h.setVirtualKey(modifier, 0);
    h.advanceTicks(1000);
}

// Client coordinates as a mouse message's lParam packs them.
LPARAM client(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                               (static_cast<unsigned>(x) & 0xFFFF));
}

const WPARAM X1 = WPARAM{XBUTTON1} << 16, X2 = WPARAM{XBUTTON2} << 16;

// One message of the host's window, `after` ms after the one before, as the window procedure
// gets it from the queue: its time `ago` ms before the tick count, at `pos` on the screen.
void message(CheckedHost& h, DWORD after, UINT msg, WPARAM wParam, LPARAM lParam, DWORD ago = 0,
             POINT pos = {0, 0}) {
    h.advanceTicks(after);
    h.sendMessage(h.window(), msg, wParam, lParam, h.ticks() - ago, pos);
}

void click(CheckedHost& h, UINT down, UINT up, WPARAM wParam, LPARAM at, DWORD held) {
    message(h, 1, down, wParam, at);
    message(h, held, up, wParam, at);
}

// Steps of a host whose window procedure feeds the first keyboard manager: device A's.
void messagesBetweenTwoPolls(CheckedHost& h) {
    h.setClientOrigin(100, 40);
    h.setCursor(120, 80);
    poll(h, A, 16);
    h.setVirtualKey(VK_SHIFT, 0x80);
    click(h, WM_LBUTTONDOWN, WM_LBUTTONUP, 0, client(50, 60), 30);
    h.setVirtualKey(VK_SHIFT, 0);
    // The second release 80 ms after the first, by the messages' times: a double click,
    // although the poll comes long after.
    message(h, 50, WM_LBUTTONDBLCLK, 0, client(20, 20), 3);
    message(h, 30, WM_LBUTTONUP, 0, client(21, 22), 3);
    click(h, WM_RBUTTONDOWN, WM_RBUTTONUP, 0, client(-160, -50), 20);
    h.setCursor(300, 200);
    poll(h, A, 400);
}

// More transitions than the manager keeps, of a button it reports nothing for (X1, without
// the extra buttons), at one place, a millisecond apart: the oldest kept, each further one
// merged into the newest, which is removed when it then changes nothing: past the capacity the
// X1 presses and a left click go, the X1 releases and the right press stay.
void backlog(CheckedHost& h) {
    std::vector<CheckedHost::Message> messages;
    const LPARAM at = client(9, 9);
    DWORD time = h.ticks();
    for (int i = 0; i < CKB_TRANSITION_CAPACITY / 2 + 1; ++i) {
        messages.push_back({WM_XBUTTONDOWN, X1, at, ++time});
        messages.push_back({WM_XBUTTONUP, X1, at, ++time});
    }
    for (UINT msg : {WM_XBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_XBUTTONUP})
        messages.push_back({msg, X1, at, ++time});
    h.sendMessages(messages);
    poll(h, A, time - h.ticks());
    message(h, 5, WM_RBUTTONUP, 0, at);
    poll(h, A, 16);
}

void chordAndDrag(CheckedHost& h) {
    message(h, 5, WM_LBUTTONDOWN, 0, client(10, 10));
    message(h, 5, WM_RBUTTONDOWN, 0, client(30, 20));
    message(h, 5, WM_LBUTTONUP, 0, client(60, 40));
    poll(h, A, 16);
    message(h, 5, WM_RBUTTONUP, 0, client(70, 50));
    message(h, 5, WM_MBUTTONDOWN, 0, client(70, 50));
    h.setCursor(250, 130);
    poll(h, A, 16);
    message(h, 5, WM_MBUTTONUP, 0, client(90, 10));
    poll(h, A, 16);
    poll(h, A, 16);
}

// The extra buttons asked for, and no longer: a turn kept while they were is not reported.
void extraButtons(CheckedHost& h) {
    h.setExtraButtons(0, true);
    click(h, WM_XBUTTONDOWN, WM_XBUTTONUP, X1, client(1, 2), 10);
    message(h, 5, WM_XBUTTONDOWN, X2, client(3, 4));
    message(h, 5, WM_MOUSEHWHEEL, WPARAM{0xFF88} << 16, client(400, 300));
    message(h, 5, WM_XBUTTONUP, X2, client(5, 6));
    poll(h, A, 16);
    message(h, 5, WM_MOUSEHWHEEL, WPARAM{240} << 16, client(400, 300));
    h.setExtraButtons(0, false);
    click(h, WM_XBUTTONDOWN, WM_XBUTTONUP, X1, client(1, 2), 10);
    message(h, 5, WM_MOUSEHWHEEL, WPARAM{120} << 16, client(400, 300));
    poll(h, A, 16);
}

void inputLost(CheckedHost& h) {
    message(h, 5, WM_LBUTTONDOWN, 0, client(10, 10));
    message(h, 5, WM_MBUTTONDOWN, 0, client(10, 10));
    poll(h, A, 16);
    message(h, 5, WM_KILLFOCUS, 0, 0, 2, {500, -20});
    poll(h, A, 16);
    message(h, 5, WM_LBUTTONUP, 0, client(11, 11)); // no longer down
    message(h, 5, WM_RBUTTONDOWN, 0, client(12, 12));
    message(h, 5, WM_ACTIVATEAPP, FALSE, 0, 0, {70000, -70000});
    message(h, 5, WM_LBUTTONDOWN, 0, client(13, 13));
    message(h, 5, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h.window())); // its own
    message(h, 5, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h.otherWindow()));
    message(h, 5, WM_RBUTTONDOWN, 0, client(14, 14));
    h.setCapture(h.otherWindow()); // the host gives the capture to another window
    message(h, 5, WM_LBUTTONDOWN, 0, client(15, 15));
    message(h, 5, WM_LBUTTONUP, 0, client(15, 15)); // the capture stays the host's
    h.setCapture(nullptr);
    poll(h, A, 16);
}

// The mode ended with a button held, and again by the window's destruction: the device
// sees the thread's state again, and its next release is not a double click.
void modeEnded(CheckedHost& h) {
    message(h, 5, WM_LBUTTONDOWN, 0, client(20, 20));
    poll(h, A, 16);
    h.endMessageMode(0);
    poll(h, A, 16);
    message(h, 5, WM_MBUTTONDOWN, 0, client(20, 20));
    poll(h, A, 16);
    message(h, 5, WM_NCDESTROY, 0, 0);
    poll(h, A, 16);
    h.advanceTicks(1000);
}

// Polls made from the messages: the cursor from moves and button messages, asked for after a
// leaving, the focus gone, back or unknown, and the capture given back; the vertical wheel
// among the buttons, DirectInput's turns unread; the key state kept while no input message
// came, copied after a key message, a focus change, the end of a modal loop and the setting
// asked for again; the setting off again.
void framesFromMessages(CheckedHost& h) {
    h.setFrameFromMessages(0, true);
    h.setCursor(130, 70);
    message(h, 5, WM_MOUSEMOVE, 0, client(30, 30));
    poll(h, A, 16);
    poll(h, A, 16);
    h.setVirtualKey(VK_SHIFT, 0x80); // not seen: no message says so
    poll(h, A, 16);
    message(h, 5, WM_KEYFIRST, VK_SHIFT, 0);
    message(h, 5, WM_MOUSEWHEEL, WPARAM{120} << 16, 0, 0, {131, 71});
    message(h, 5, WM_LBUTTONDOWN, 0, client(40, 40));
    message(h, 5, WM_MOUSEWHEEL, WPARAM{0xFF10} << 16, 0, 0, {140, 80});
    message(h, 5, WM_LBUTTONUP, 0, client(40, 40));
    h.turnWheel(360);
    poll(h, A, 16);
    message(h, 5, WM_MOUSELEAVE, 0, 0);
    h.setCursor(700, 500);
    poll(h, A, 16);
    message(h, 5, WM_MOUSEMOVE, 0, client(50, 50));
    message(h, 5, WM_KILLFOCUS, 0, 0);
    poll(h, A, 16);
    message(h, 5, WM_SETFOCUS, 0, 0);
    message(h, 5, WM_MOUSEMOVE, 0, client(60, 60));
    poll(h, A, 16);
    h.setFocus(h.otherWindow());
    message(h, 5, WM_ACTIVATEAPP, TRUE, 0);
    poll(h, A, 16);
    h.setFocus(h.window());
    message(h, 5, WM_ACTIVATEAPP, TRUE, 0);
    message(h, 5, WM_MOUSEMOVE, 0, client(70, 70));
    poll(h, A, 16);
    message(h, 5, WM_EXITSIZEMOVE, 0, 0);
    poll(h, A, 16);
    h.setVirtualKey(VK_SHIFT, 0);
    h.setFrameFromMessages(0, true);
    poll(h, A, 16);
    message(h, 5, WM_MOUSEWHEEL, WPARAM{120} << 16, 0);
    h.setFrameFromMessages(0, false);
    poll(h, A, 16);
    poll(h, A, 16);
}

// Sinks calling the device back while it delivers to them, each call seen by the rest of the
// poll: the threshold, the axis mode and Clear in the default mode, the threshold between a
// message-fed manager's transitions, then Release there, after which the poll's events still
// come and the next poll reads no interface.
void sinksCallingBack(CheckedHost& h) {
    h.setVirtualKey(VK_LBUTTON, 0x80);
    h.setCursor(400, 300);
    h.turnWheel(120);
    h.callFromSink(SinkCall::Precision, 0, 1000);
    poll(h, A, 16);
    h.setCursor(420, 310);
    h.callFromSink(SinkCall::AxisMode, 1, 1);
    poll(h, A, 16);
    h.setVirtualKey(VK_LBUTTON, 0);
    h.callFromSink(SinkCall::Clear, 0);
    poll(h, A, 16);
    h.callFromSink(SinkCall::AxisMode, 0, 0);
    h.setVirtualKey(VK_RBUTTON, 0x80);
    poll(h, A, 16);
    h.setVirtualKey(VK_RBUTTON, 0);
    click(h, WM_LBUTTONDOWN, WM_LBUTTONUP, 0, client(10, 10), 20);
    click(h, WM_MBUTTONDOWN, WM_MBUTTONUP, 0, client(40, 30), 20);
    click(h, WM_LBUTTONDOWN, WM_LBUTTONUP, 0, client(300, 200), 20);
    h.setCursor(700, 500);
    h.callFromSink(SinkCall::Precision, 1, 2);
    poll(h, A, 16);
    click(h, WM_RBUTTONDOWN, WM_RBUTTONUP, 0, client(5, 5), 20);
    click(h, WM_LBUTTONDOWN, WM_LBUTTONUP, 0, client(60, 60), 20);
    h.setCursor(100, 100);
    h.callFromSink(SinkCall::Release, 1);
    poll(h, A, 16);
    poll(h, A, 16);
}

using zorsim::keyParam;

// Key events and characters among the clicks, the keyboard's quirks and the focus lost with
// keys held, and an ANSI window's characters. (The bound's thousands of events, each checked with
// what the sink reads, would make every faulted run after them several times slower: the unit tests
// and the message fuzzer take it.)
void keysAndText(CheckedHost& h) {
    h.setKeySetting(0, KeySetting::KeyEvents, true);
    h.setKeySetting(0, KeySetting::TextInput, true);
    h.setVirtualKey(VK_SHIFT, 0x80);
    message(h, 5, WM_KEYDOWN, VK_SHIFT, keyParam(0x2A, true));
    message(h, 5, WM_KEYDOWN, 'A', keyParam(0x1E, true));
    message(h, 1, WM_CHAR, 'A', 0);
    click(h, WM_LBUTTONDOWN, WM_LBUTTONUP, 0, client(10, 10), 20);
    message(h, 30, WM_KEYDOWN, 'A', keyParam(0x1E, true, true));
    message(h, 5, WM_KEYUP, 'A', keyParam(0x1E, false));
    h.setVirtualKey(VK_SHIFT, 0);
    message(h, 5, WM_KEYUP, VK_SHIFT, keyParam(0x2A, false));
    message(h, 5, WM_CHAR, 0xD83D, 0);
    message(h, 1, WM_CHAR, 0xDE00, 0);
    message(h, 1, WM_CHAR, 0x0D, 0);
    message(h, 5, WM_KEYDOWN, VK_LEFT, keyParam(0, true));
    message(h, 5, WM_SYSKEYUP, VK_SNAPSHOT, keyParam(0x54, false));
    message(h, 5, WM_KEYDOWN, VK_CONTROL, keyParam(0x1D, true));
    poll(h, A, 16);
    message(h, 5, WM_KILLFOCUS, 0, 0, 2, {500, -20});
    poll(h, A, 16);
    message(h, 5, WM_KEYDOWN, 'A', keyParam(0x1E, true));
    message(h, 5, WM_KEYUP, 'A', keyParam(0x1E, false));
    h.setWindowUnicode(false);
    message(h, 5, WM_CHAR, 'a', 0);
    message(h, 1, WM_CHAR, 0xE9, 0);
    message(h, 1, WM_CHAR, 0x80, 0);
    poll(h, A, 16);
    h.setWindowUnicode(true);
}

// Sticky keys: a tap between two reads of the keyboard is down in the second, once.
void stickyKeys(CheckedHost& h) {
    h.setKeySetting(0, KeySetting::StickyKeys, true);
    h.gainKeyboard(A);
    message(h, 5, WM_KEYDOWN, VK_SPACE, keyParam(0x39, true));
    message(h, 5, WM_KEYUP, VK_SPACE, keyParam(0x39, false));
    h.gainKeyboard(A);
    h.gainInput(A);
    message(h, 5, WM_KEYDOWN, VK_UP, keyParam(0x148, true));
    h.setKeySetting(0, KeySetting::KeyEvents, false);
    message(h, 5, WM_KEYUP, VK_UP, keyParam(0x148, false));
    poll(h, A, 16);
    h.gainKeyboard(A);
    h.setKeySetting(0, KeySetting::StickyKeys, false);
    h.setKeySetting(0, KeySetting::TextInput, false);
}

// The host script.
const std::vector<Step>& script() {
    static const std::vector<Step> steps = {
        {"construct A", [](CheckedHost& h) { h.construct(A); }},
        {"Init A without a record",
         [](CheckedHost& h) { h.init(A, request(true, true, 0, 0, 2, InitRequest::NullRecord)); }},
        {"Init A with version 101",
         [](CheckedHost& h) {
             h.init(A, request(true, true, 0, 0, 2, InitRequest::WrongVersion));
         }},
        {"Init A without an instance",
         [](CheckedHost& h) { h.init(A, request(true, true, 0, 0, 2, InitRequest::NoInstance)); }},
        {"Init A keyboard only", [](CheckedHost& h) { h.init(A, request(true, false)); }},
        {"Init A mouse only", [](CheckedHost& h) { h.init(A, request(false, true)); }},
        {"Init A no device", [](CheckedHost& h) { h.init(A, request(false, false)); }},
        {"Init A without a window",
         [](CheckedHost& h) { h.init(A, request(true, true, 0, 0, 2, InitRequest::NoWindow)); }},
        {"Init A keyboard and mouse", [](CheckedHost& h) { h.init(A, request(true, true)); }},
        {"ctrl with every button", [](CheckedHost& h) { modifierWithEveryButton(h, VK_CONTROL); }},
        {"shift with every button", [](CheckedHost& h) { modifierWithEveryButton(h, VK_SHIFT); }},
        {"alt with every button", [](CheckedHost& h) { modifierWithEveryButton(h, VK_MENU); }},
        {"press left",
         [](CheckedHost& h) {
             h.setCursor(100, 100);
             h.setVirtualKey(VK_LBUTTON, 0x80);
             h.setVirtualKey(VK_SHIFT, 0x81);
             h.setScanKey(0x1E, true);
             poll(h, A, 10);
         }},
        {"poll the keyboard", [](CheckedHost& h) { h.gainKeyboard(A); }},
        {"poll the mouse",
         [](CheckedHost& h) {
             h.moveMouse(5, -3);
             h.turnWheel(120);
             h.setMouseButton(0, true);
             h.gainMouse(A);
         }},
        {"release left with a wheel turn",
         [](CheckedHost& h) {
             h.setVirtualKey(VK_LBUTTON, 0);
             h.setCursor(90, 120);
             h.turnWheel(120);
             poll(h, A, 100);
         }},
        {"press left again",
         [](CheckedHost& h) {
             h.setVirtualKey(VK_LBUTTON, 0x80);
             h.setCursor(-5, 70000);
             poll(h, A, 100);
         }},
        {"double click",
         [](CheckedHost& h) {
             h.setVirtualKey(VK_LBUTTON, 0);
             poll(h, A, 100);
         }},
        {"poll keyboard and mouse",
         [](CheckedHost& h) {
             h.setScanKey(0x2A, true);
             h.setMouseButton(0, false);
             h.gainInput(A);
         }},
        {"absolute axes", [](CheckedHost& h) { h.setMouseMode(A, true); }},
        {"wheel in absolute mode",
         [](CheckedHost& h) {
             h.turnWheel(-120);
             h.moveMouse(7, 7);
             poll(h, A, 16);
             h.gainMouse(A);
         }},
        {"relative axes", [](CheckedHost& h) { h.setMouseMode(A, false); }},
        {"keyboard levels",
         [](CheckedHost& h) {
             h.setKeyboardLevel(A, DISCL_EXCLUSIVE | DISCL_BACKGROUND);
             h.setKeyboardLevel(A, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
             h.keyUnacquire(A);
             h.setKeyboardLevel(A, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
             h.keyAcquire(A);
         }},
        {"mouse levels",
         [](CheckedHost& h) {
             h.setMouseLevel(A, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
             h.mouseUnacquire(A);
             h.mouseUnacquire(A);
             h.setMouseLevel(A, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
             h.mouseAcquire(A);
             h.mouseAcquire(A);
         }},
        {"stop acquisition",
         [](CheckedHost& h) {
             h.stopMouse(A);
             h.turnWheel(120);
             poll(h, A, 16);
             h.turnWheel(-120);
             poll(h, A, 16);
         }},
        {"resume acquisition",
         [](CheckedHost& h) {
             h.resumeMouse(A);
             poll(h, A, 16);
             h.turnWheel(240);
             poll(h, A, 16);
         }},
        {"foreground lost",
         [](CheckedHost& h) {
             h.setForeground(false);
             h.gainKeyboard(A);
             h.gainKeyboard(A);
             h.turnWheel(120);
             poll(h, A, 16);
             h.gainMouse(A);
             h.mouseAcquire(A);
         }},
        {"foreground back",
         [](CheckedHost& h) {
             h.setForeground(true);
             h.gainKeyboard(A);
             h.gainKeyboard(A);
             h.turnWheel(-120);
             poll(h, A, 16);
         }},
        {"middle drag",
         [](CheckedHost& h) {
             h.setVirtualKey(VK_MBUTTON, 0x80);
             h.setCursor(120, 90);
             poll(h, A, 16);
             h.setCursor(INT_MAX, INT_MIN);
             poll(h, A, 16);
             h.setVirtualKey(VK_MBUTTON, 0);
             poll(h, A, 16);
         }},
        {"chord",
         [](CheckedHost& h) {
             h.setVirtualKey(VK_RBUTTON, 0x80);
             poll(h, A, 16);
             h.setVirtualKey(VK_LBUTTON, 0x10);
             h.setCursor(200, 200);
             poll(h, A, 16);
             h.setVirtualKey(VK_RBUTTON, 0);
             h.setVirtualKey(VK_LBUTTON, 0);
             h.setCursor(210, 215); // the move comes after the chord has ended
             poll(h, A, 16);
             poll(h, A, 16);
         }},
        {"right double click",
         [](CheckedHost& h) {
             for (BYTE held : {0x80, 0x00, 0x80, 0x00}) {
                 h.setVirtualKey(VK_RBUTTON, held);
                 poll(h, A, 40);
             }
         }},
        {"second device",
         [](CheckedHost& h) {
             h.construct(B);
             h.init(B, request(true, false, 1, 1, -1));
             h.setVirtualKey(VK_CONTROL, 0x80);
             poll(h, B, 16);
             h.gainKeyboard(B);
         }},
        {"copy of A, left held",
         [](CheckedHost& h) {
             h.setVirtualKey(VK_LBUTTON, 0x80);
             poll(h, A, 16);
             h.copyConstruct(C, A);
             h.setVirtualKey(VK_LBUTTON, 0);
             poll(h, C, 16);
             h.gainKeyboard(C);
             h.gainMouse(C);
         }},
        {"A assigned to B",
         [](CheckedHost& h) {
             h.assign(B, A);
             poll(h, B, 16);
             h.gainInput(B);
         }},
        {"B assigned to itself", [](CheckedHost& h) { h.assign(B, B); }},
        {"copy destroyed",
         [](CheckedHost& h) {
             h.destroy(C);
             poll(h, A, 16);
         }},
        {"Release A twice",
         [](CheckedHost& h) {
             h.release(A);
             h.release(A);
             poll(h, A, 16);
             h.gainKeyboard(A);
             h.gainMouse(A);
             h.setMouseMode(A, true);
         }},
        {"Init A again, no keyboard manager",
         [](CheckedHost& h) {
             h.setDoubleClickTime(800);
             h.init(A, request(true, true, 0, -1, 0));
             h.setVirtualKey(VK_LBUTTON, 0x80);
             poll(h, A, 16);
         }},
        {"Init A again, slow double click",
         [](CheckedHost& h) {
             h.init(A, request(false, true, 1, 0, 1));
             for (BYTE held : {0x80, 0x00, 0x80, 0x00}) {
                 h.setVirtualKey(VK_LBUTTON, held);
                 poll(h, A, 300);
             }
         }},
        {"clear A", [](CheckedHost& h) { h.clear(A); }},
        {"B destroyed", [](CheckedHost& h) { h.destroy(B); }},
        {"A destroyed", [](CheckedHost& h) { h.destroy(A); }},
        // Last, so that every faulted run goes through them.
        {"A again, fed by messages between two polls",
         [](CheckedHost& h) {
             h.construct(A);
             h.init(A, request(true, true));
             messagesBetweenTwoPolls(h);
         }},
        {"a backlog past the capacity", backlog},
        {"a chord and a drag from messages", chordAndDrag},
        {"extra buttons", extraButtons},
        {"focus, activation and capture lost", inputLost},
        {"the message-fed mode ended", modeEnded},
        {"key events and text", keysAndText},
        {"sticky keys", stickyKeys},
        {"frames made from the messages", framesFromMessages},
        {"sinks calling back", sinksCallingBack},
    };
    return steps;
}

struct Fault {
    Op op;
    Target target;
    HRESULT result;
    int count;
};

std::string describe(const Fault& f) {
    char text[128];
    std::snprintf(text, sizeof text, "%s(%s) = 0x%08X %s", toString(f.op), toString(f.target),
                  static_cast<unsigned>(f.result),
                  f.count == 1   ? "once"
                  : f.count == 2 ? "twice"
                                 : "always");
    return text;
}

// Every operation the simulation can fail, with a few failures, targets and counts.
std::vector<Fault> faults() {
    const int counts[] = {1, 2, INT_MAX};
    const HRESULT results[] = {E_FAIL, DIERR_INPUTLOST, DIERR_NOTACQUIRED};
    std::vector<Fault> all;
    for (int count : counts) {
        for (HRESULT result : results)
            all.push_back({Op::DirectInput8Create, Target::Root, result, count});
        for (Op op : {Op::CreateDevice, Op::SetDataFormat, Op::SetCooperativeLevel, Op::Acquire,
                      Op::Unacquire, Op::GetDeviceState, Op::SetProperty})
            for (Target target : {Target::Any, Target::Keyboard, Target::Mouse})
                for (HRESULT result : results)
                    all.push_back({op, target, result, count});
        for (Op op : {Op::GetCursorPos, Op::GetKeyboardState, Op::ClientToScreen,
                      Op::MultiByteToWideChar, Op::TrackMouseEvent})
            all.push_back({op, Target::System, FALSE, count});
    }
    return all;
}

// Runs the script from `first` on, each step's accessors checked, then the end checks.
bool runFrom(CheckedHost& host, std::size_t first) {
    const std::vector<Step>& steps = script();
    for (std::size_t s = first; s < steps.size() && !host.failed(); ++s) {
        host.setStep(steps[s].name);
        steps[s].run(host);
        host.checkAccessors();
    }
    host.setStep("end");
    host.finish();
    return !host.failed();
}

// The child's part of a faulted run.
[[noreturn]] void faultedRun(CheckedHost& host, std::size_t step, const Fault& fault) {
    zorsim::failNext(fault.op, fault.result, fault.count, fault.target);
    if (runFrom(host, step))
        std::exit(0);
    std::fprintf(stderr, "FAIL [%s from step %zu, %s] %s\n", describe(fault).c_str(), step + 1,
                 script()[step].name, host.failure().c_str());
    std::exit(1);
}

struct Pool {
    int jobs;
    int running = 0;
    long runs = 0;
    long failures = 0;

    void collect() {
        int status = 0;
        if (waitpid(-1, &status, 0) <= 0)
            return;
        --running;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    void start(CheckedHost& host, std::size_t step, const Fault& fault) {
        while (running >= jobs)
            collect();
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0)
            faultedRun(host, step, fault);
        if (child < 0) {
            std::perror("fork");
            ++failures;
            return;
        }
        ++running;
        ++runs;
    }
    void drain() {
        while (running > 0)
            collect();
    }
};

} // namespace

int main(int argc, char** argv) {
    Pool pool{2};
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--jobs") == 0)
            pool.jobs = std::max(1, std::atoi(argv[i + 1]));
    const std::vector<Step>& steps = script();
    const std::vector<Fault> all = faults();
    CheckedHost host;
    for (std::size_t s = 0; s < steps.size() && !host.failed(); ++s) {
        for (const Fault& fault : all)
            pool.start(host, s, fault);
        host.setStep(steps[s].name);
        steps[s].run(host);
        host.checkAccessors();
    }
    host.setStep("end");
    host.finish();
    pool.drain();
    const bool baseline = !host.failed();
    if (!baseline)
        std::fprintf(stderr, "FAIL [unfaulted run] %s\n", host.failure().c_str());
    std::printf("fault sweep: %zu steps, %zu faults, %ld faulted runs, %ld failed%s\n",
                steps.size(), all.size(), pool.runs, pool.failures,
                baseline ? "" : ", unfaulted run failed");
    return baseline && pool.failures == 0 ? 0 : 1;
}
