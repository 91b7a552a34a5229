// A host that did not ask its message-fed keyboard manager for the extra buttons gets the
// events it would get if the window never received an X1 or X2 message: random sequences of
// a host's input, each run as it is and again with X1 and X2 messages put in at random places.
#include "SimFixture.h"

#include <ZORDll/sim/ZORSimModule.h>

#include <new>
#include <random>
#include <sstream>
#include <string>

namespace {

constexpr UINT kMouseMove = 0x0200; // WM_MOUSEMOVE, which the manager passes over
// The modifier keys the host holds, and the move thresholds the inputs run with.
constexpr int kModifierKeys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
constexpr int kThresholds[] = {-1, 0, 10};

// One thing that happens to the host; `extra` ones are the X1 and X2 messages put in.
struct Action {
    enum Kind { Message, Cursor, Wait, Key, Capture, Poll } kind;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    int x = 0, y = 0;
    bool extra = false;
};

std::string describe(const std::vector<Action>& actions) {
    std::ostringstream out;
    for (const Action& a : actions) {
        switch (a.kind) {
        case Action::Message:
            out << (a.extra ? " [X " : " [msg ") << std::hex << a.msg << std::dec << " " << a.x
                << "," << a.y << "]";
            break;
        case Action::Cursor:
            out << " cursor " << a.x << "," << a.y;
            break;
        case Action::Wait:
            out << " wait " << a.x;
            break;
        case Action::Key:
            out << " key " << a.x << "=" << a.y;
            break;
        case Action::Capture:
            out << " capture " << a.x;
            break;
        case Action::Poll:
            out << " poll";
            break;
        }
    }
    return out.str();
}

// A host's input: button messages of the three reported buttons, the focus going, the
// cursor, the clock, the modifier keys, the host's own capture and polls.
std::vector<Action> hostInput(std::mt19937& random) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const UINT buttons[] = {WM_LBUTTONDOWN, WM_LBUTTONUP,     WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                            WM_RBUTTONUP,   WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,   WM_MBUTTONUP,
                            WM_KILLFOCUS,   WM_ACTIVATEAPP,   WM_MOUSEHWHEEL,   kMouseMove};
    std::vector<Action> actions;
    int x = 200, y = 150;
    for (int i = 0, n = 20 + pick(60); i < n; ++i) {
        Action a{};
        switch (pick(8)) {
        case 0:
        case 1:
        case 2:
            x += pick(41) - 20;
            y += pick(41) - 20;
            a = {Action::Message, buttons[pick(12)], 0, client(x, y), x, y};
            if (a.msg == WM_MOUSEHWHEEL)
                a.wParam = WPARAM{120} << 16;
            break;
        case 3:
            a = {Action::Cursor, 0, 0, 0, x + pick(61) - 30, y + pick(61) - 30};
            break;
        case 4:
            a = {Action::Wait, 0, 0, 0, pick(400)};
            break;
        case 5:
            a = {Action::Key, 0, 0, 0, kModifierKeys[pick(3)], pick(2) ? 0x80 : 0};
            break;
        case 6:
            a = {Action::Capture, 0, 0, 0, pick(3)};
            break;
        default:
            a = {Action::Poll};
        }
        actions.push_back(a);
    }
    actions.push_back({Action::Poll});
    return actions;
}

// The same input with X1 and X2 presses, double clicks and releases among it.
std::vector<Action> withExtraButtons(const std::vector<Action>& input, std::mt19937& random) {
    const UINT messages[] = {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK};
    std::vector<Action> out;
    for (const Action& a : input) {
        while (random() % 3 == 0) {
            const WPARAM which = random() % 2 ? XBUTTON1 : XBUTTON2;
            const int x = static_cast<int>(random() % 400), y = static_cast<int>(random() % 300);
            out.push_back(
                {Action::Message, messages[random() % 3], which << 16, client(x, y), x, y, true});
        }
        out.push_back(a);
    }
    return out;
}

class UnaskedExtraButtonsTest : public SimTest {
protected:
    // The events of each poll of the input, from a fresh desktop, device and manager.
    std::vector<std::vector<Event>> run(const std::vector<Action>& actions, int precision) {
        zorsim::reset();
        zorsim::resetReleaseClocks();
        const HWND other = zorsim::createWindow();
        window = zorsim::createWindow(); // in the foreground
        zorsim::setTickCount(5000000);
        zorsim::setCursorPos(200, 150);
        keys.EndWindowMessageMode();
        new (&keys) CKBManager; // every key up again
        // The window's procedure feeds the manager; the other window's has nothing to do with it.
        zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (w == window)
                keys.OnWindowMessage(w, msg, wParam, lParam);
        });
        ZORInputDevice& dev = openDevice();
        dev.SetMousePrecision(precision);
        std::vector<std::vector<Event>> polls;
        for (const Action& a : actions) {
            switch (a.kind) {
            case Action::Message:
                keys.OnWindowMessage(window, a.msg, a.wParam, a.lParam);
                break;
            case Action::Cursor:
                zorsim::setCursorPos(a.x, a.y);
                break;
            case Action::Wait:
                zorsim::advanceTicks(static_cast<DWORD>(a.x));
                break;
            case Action::Key:
                zorsim::setVirtualKey(static_cast<BYTE>(a.x), static_cast<BYTE>(a.y));
                break;
            case Action::Capture:
                a.x == 2 ? (void)ReleaseCapture() : (void)SetCapture(a.x ? other : window);
                break;
            case Action::Poll:
                dev.DealMouse();
                polls.push_back(sink.take());
                break;
            }
        }
        keys.EndWindowMessageMode();
        zorsim::setWindowProcedure(nullptr);
        device.reset();
        return polls;
    }
};

TEST_F(UnaskedExtraButtonsTest, XButtonMessagesChangeNoEvent) {
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        std::mt19937 random(seed);
        const std::vector<Action> input = hostInput(random);
        const std::vector<Action> extra = withExtraButtons(input, random);
        const int precision = kThresholds[seed % 3];
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << ", threshold " << precision << ":" << describe(extra));
        ASSERT_EQ(run(extra, precision), run(input, precision));
    }
}

// Two of the ways X1 and X2 messages changed the events of a host that did not ask: a move
// of (16, 16) past a threshold of 10 with an X1 click half way sent no move, and a middle drag
// of (16, 16) arrived as four drag pairs.
TEST_F(UnaskedExtraButtonsTest, AnXClickHalfWayNeitherHidesAMoveNorSplitsADrag) {
    const Action x1Down{
        Action::Message, WM_XBUTTONDOWN, WPARAM{XBUTTON1} << 16, client(208, 158), 208, 158, true};
    const Action x1Up{
        Action::Message, WM_XBUTTONUP, WPARAM{XBUTTON1} << 16, client(208, 158), 208, 158, true};
    const Action to{Action::Cursor, 0, 0, 0, 216, 166};
    const Action poll{Action::Poll};
    const Action middleDown{Action::Message, WM_MBUTTONDOWN, 0, client(200, 150), 200, 150};
    // The first poll takes the cursor at (200, 150).
    EXPECT_EQ(run({poll, x1Down, x1Up, to, poll}, 10), run({poll, to, poll}, 10));
    EXPECT_EQ(run({poll, middleDown, x1Down, x1Up, to, poll}, 10),
              run({poll, middleDown, to, poll}, 10));
    EXPECT_EQ(run({poll, to, poll}, 10).back(),
              (std::vector<Event>{{IM_MOUSEMOVE, 166 << 16 | 216, 0}}));
}

} // namespace
