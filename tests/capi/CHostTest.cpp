// The C test host's core (host/chost.c, C99) on the simulation: a script stands in for the
// user and the window, and the host's lines are what the end-to-end scenarios read under Wine.
#include "ReplayHost.h"

#include <chost.h>

#include <string>

namespace {

using Lines = std::vector<std::string>;

// Gives an event's line as the host writes it, in decimal, so that live and replayed events
// compare as text.
std::string event(unsigned code, int value, unsigned modifiers) {
    return "event " + std::to_string(code) + " " + std::to_string(value) + " " +
           std::to_string(modifiers);
}

// Packs y above the low 16 bits: at(30, 40) is 40 * 65536 + 30 = 2621470. Nothing is masked, so x
// must lie in 0 to 65535 or it would alter the y half.
int at(int x, int y) {
    return (y << 16) | x;
}

// Passes the window's messages to the host and collects the lines it writes in `written` until
// take() hands them over.
class CHostTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            chost_window_message(&host, w, msg, wParam, lParam);
        });
    }
    // The host closes while the simulation still stands, and the procedure, which holds `this`,
    // goes before the fixture does. After a test that closed the host itself, this is a second
    // close, which chost_close has to accept.
    void TearDown() override {
        chost_close(&host);
        zorsim::setWindowProcedure(nullptr);
        SimTest::TearDown();
    }

    // A null result means success. A failing ASSERT leaves only this helper, not the test that
    // called it.
    void open(CHostOptions options = {}) {
        ASSERT_EQ(chost_open(&host, &options, window, zorsim::instance(), write, &written),
                  nullptr);
    }

    Lines frame() {
        chost_frame(&host);
        return take();
    }

    // `quits` is the result expected of chost_command: 1 for quit, 0 for the other commands here.
    Lines command(const char* line, int quits = 0) {
        EXPECT_EQ(chost_command(&host, line), quits) << line;
        return take();
    }

    Lines take() {
        Lines out;
        out.swap(written);
        return out;
    }

    // Static, so that it can serve as a plain callback; open() gives it `written` as the first
    // argument. The line is copied into a string, so the host may reuse its buffer.
    static void write(void* lines, const char* line) {
        static_cast<Lines*>(lines)->push_back(line);
    }

    CHost host = {};
    Lines written;
};

// One frame of the script: the cursor, the buttons held, a wheel turn, the time since the
// frame before, and the lines the host writes.
struct Frame {
    POINT cursor;
    BYTE left, right, middle;
    LONG wheel;
    DWORD after;
    Lines lines;
};

TEST_F(CHostTest, ClicksDoubleClicksDragsAndTheWheelAsEventLines) {
    open();
    const unsigned L = IMF_LBUTTON, R = IMF_RBUTTON, M = IMF_MBUTTON;
    // Each row builds on the state the row before left. In the sixth, the cursor goes from (100,
    // 100) to (110, 90) as the middle button goes down, so the drags are 10 and -10 and come
    // before the press. In the eighth, left and right go down together and give drags of 0 instead
    // of presses; letting both go gives only the move.
    const Frame frames[] = {
        {{100, 100}, 0, 0, 0, 0, 10, {"gain 0", event(IM_MOUSEMOVE, at(100, 100), 0)}},
        {{100, 100}, 0x80, 0, 0, 0, 10, {event(IM_LBUTTONDOWN, at(100, 100), L)}},
        {{100, 100}, 0, 0, 0, 0, 10, {event(IM_LBUTTONUP, at(100, 100), 0)}},
        {{100, 100}, 0x80, 0, 0, 0, 100, {event(IM_LBUTTONDOWN, at(100, 100), L)}},
        {{100, 100},
         0,
         0,
         0,
         0,
         100,
         {event(IM_LBUTTONUP, at(100, 100), 0), event(IM_LBUTTONDBLCLK, at(100, 100), 0)}},
        {{110, 90},
         0,
         0,
         0x80,
         0,
         1000,
         {event(IM_DRAGX, 10, M), event(IM_DRAGY, -10, M), event(IM_MBUTTONDOWN, at(110, 90), M)}},
        {{90, 95},
         0,
         0,
         0,
         0,
         10,
         {event(IM_MBUTTONUP, at(90, 95), 0), event(IM_MOUSEMOVE, at(90, 95), 0)}},
        {{90, 95}, 0x80, 0x80, 0, 0, 10, {event(IM_DRAGX, 0, L | R), event(IM_DRAGY, 0, L | R)}},
        {{95, 99}, 0, 0, 0, 0, 10, {event(IM_MOUSEMOVE, at(95, 99), 0)}},
        {{95, 99}, 0, 0, 0, -120, 10, {event(IM_WHEEL, -120, 0)}},
    };
    int row = 0;
    for (const Frame& f : frames) {
        zorsim::advanceTicks(f.after);
        zorsim::setCursorPos(f.cursor.x, f.cursor.y);
        zorsim::setVirtualKey(VK_LBUTTON, f.left);
        zorsim::setVirtualKey(VK_RBUTTON, f.right);
        zorsim::setVirtualKey(VK_MBUTTON, f.middle);
        zorsim::turnWheel(f.wheel);
        EXPECT_EQ(frame(), f.lines) << "frame " << ++row;
    }
}

TEST_F(CHostTest, KeyCommandsAnswerAsTheCppHostDoes) {
    open();
    zorsim::setScanKey(0x1E, true);
    zorsim::setScanKey(0x2A, true);
    zorsim::setScanKey(0xC8, true);
    // Scan codes are read as hexadecimal: 30 is not the held 1E, though 0x1E is 30 in decimal, and
    // 100 is refused as past FF. iskeydown answers 1 when every code named is down, hence also
    // when none is named.
    const struct {
        const char* command;
        Lines reply;
    } commands[] = {
        {"poll", {"keyboard 0 1e,2a,c8"}},
        {"isdown 1e", {"isdown 128"}},
        {"isdown 30", {"isdown 0"}},
        {"iskeydown 1e 2a c8", {"iskeydown 1"}},
        {"iskeydown", {"iskeydown 1"}},
        {"iskeydown 1e 1d", {"iskeydown 0"}},
        {"isdown", {"error scancode"}},
        {"isdown 1e 2a", {"error scancode"}},
        {"isdown 100", {"error scancode"}},
        {"iskeydown 1e zz", {"error scancodes"}},
        {"frobnicate 1", {"error unknown frobnicate 1"}},
        {"", {"error unknown "}},
    };
    for (const auto& c : commands)
        EXPECT_EQ(command(c.command), c.reply) << c.command;
    zorsim::setScanKey(0x1E, false);
    zorsim::setScanKey(0x2A, false);
    zorsim::setScanKey(0xC8, false);
    EXPECT_EQ(command("poll"), Lines{"keyboard 0 -"});
    EXPECT_EQ(command("quit", 1), Lines{});
}

TEST_F(CHostTest, SyncPauseAndTheKeyboardInTheBackground) {
    open();
    zorsim::setCursorPos(40, 50);
    zorsim::setVirtualKey(VK_LBUTTON, 0x80);
    zorsim::setVirtualKey(VK_SHIFT, 0x80);
    frame();
    EXPECT_EQ(command("sync"), Lines{"sync 40 50 17 1"});
    EXPECT_EQ(command("pause"), Lines{"paused"});
    // The button comes up during the pause. The first frame after the resume finds it up and
    // reports it then, with Shift still held.
    zorsim::setVirtualKey(VK_LBUTTON, 0);
    EXPECT_EQ(frame(), Lines{}) << "no poll while paused";
    EXPECT_EQ(command("resume"), Lines{"resumed"});
    EXPECT_EQ(frame(), Lines{event(IM_LBUTTONUP, at(40, 50), IMF_SHIFT)});
    zorsim::setForeground(nullptr);
    EXPECT_EQ(frame(), Lines{"gain -1"});
    EXPECT_EQ(frame(), Lines{}) << "a result is written when it changes";
    EXPECT_EQ(command("poll"), Lines{"keyboard -1 -"});
}

TEST_F(CHostTest, MouseModeAndState) {
    open();
    zorsim::moveMouse(4, 5);
    zorsim::setMouseButton(0, true);
    // The first number of the answer is the result and 4 and 5 are the movement set above. When
    // the device read fails below, the error takes the first place and the rest are zeros.
    EXPECT_EQ(command("mousestate"), Lines{"mousestate 0 4 5 0 1"});
    EXPECT_EQ(command("mousemode abs"), Lines{"mousemode 1 1"});
    EXPECT_EQ(command("mousemode rel"), Lines{"mousemode 1 0"});
    EXPECT_EQ(command("mousemode sideways"), Lines{"error mousemode"});
    zorsim::failNext(zorsim::Op::GetDeviceState, E_FAIL, 1, zorsim::Target::Mouse);
    EXPECT_EQ(command("mousestate"),
              Lines{"mousestate " + std::to_string(ZORDLL_ERROR_DIRECTINPUT) + " 0 0 0 0"});
}

// Fed the window's messages, the host writes every click between two frames; without them,
// none, as the C++ host.
TEST_F(CHostTest, FedMessagesGiveEveryClickBetweenTwoFrames) {
    for (int32_t messages : {1, 0}) {
        CHostOptions options = {};
        options.messages = messages;
        open(options);
        zorsim::setCursorPos(200, 150);
        frame();
        const DWORD tick = GetTickCount();
        const POINT pos = {200, 150};
        const LPARAM client = at(200, 150);
        // Presses at tick + 10 and tick + 60, each released 15 ms later. The test never sets the
        // key state, so a host that only compares frames finds the button up both times and has
        // nothing to report.
        for (DWORD time : {tick + 10, tick + 60}) {
            zorsim::sendMessage(window, WM_LBUTTONDOWN, 0, client, time, pos);
            zorsim::sendMessage(window, WM_LBUTTONUP, 0, client, time + 15, pos);
        }
        zorsim::advanceTicks(200);
        const Lines expected = messages ? Lines{event(IM_LBUTTONDOWN, at(200, 150), IMF_LBUTTON),
                                                event(IM_LBUTTONUP, at(200, 150), 0),
                                                event(IM_LBUTTONDOWN, at(200, 150), IMF_LBUTTON),
                                                event(IM_LBUTTONUP, at(200, 150), 0),
                                                event(IM_LBUTTONDBLCLK, at(200, 150), 0)}
                                        : Lines{};
        EXPECT_EQ(frame(), expected) << "messages " << messages;
        // The next round opens the same CHost, so this one must be closed first.
        chost_close(&host);
        zorsim::advanceTicks(1000);
    }
}

TEST_F(CHostTest, ItsRecordingReplaysToItsEvents) {
    const std::string path = sessionPath("chost.session");
    CHostOptions options = {};
    options.messages = 1;
    options.precision = 2;
    options.record = path.c_str();
    open(options);
    Lines live;
    const auto run = [&] {
        // Searching back from position 0 matches only a line that begins with the word, so gain
        // lines, which have no replayed counterpart, drop out.
        for (const std::string& line : frame())
            if (line.rfind("event ", 0) == 0)
                live.push_back(line);
    };
    zorsim::setCursorPos(30, 40);
    run();
    const POINT pos = {30, 40};
    zorsim::sendMessage(window, WM_RBUTTONDOWN, 0, at(30, 40), GetTickCount() + 1, pos);
    zorsim::sendMessage(window, WM_RBUTTONUP, 0, at(30, 40), GetTickCount() + 9, pos);
    zorsim::advanceTicks(50);
    zorsim::setCursorPos(60, 80);
    run();
    run();
    // Closed before the replay, so that the host is done with the recording when it is read.
    chost_close(&host);
    Lines replayed;
    for (const Event& e : replayedEvents(path, 500))
        replayed.push_back(event(e.code, e.value, e.modifiers));
    EXPECT_EQ(replayed, live);
    // Two empty lists would also compare equal, so this asks for some events.
    EXPECT_GE(live.size(), 3u);
}

} // namespace
