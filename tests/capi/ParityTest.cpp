// The C interface and the C++ classes are two views of one implementation: the same input,
// through each, makes the same platform calls and the same events, poll by poll.
#include "CFixture.h"
#include "ReplayHost.h"

#include <ZORDll/sim/ZORSimModule.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

// What one poll gave: its events, with the positions the C interface unpacked, and the
// platform calls made since the poll before it (the window's messages on the way included).
struct Poll {
    std::vector<Event> events;
    std::vector<zorsim::Call> calls;
    bool operator==(const Poll& other) const {
        return events == other.events && calls == other.calls;
    }
};

// Where two polls differ first: their first events and calls that are not the same.
template <class Item>
std::string firstDifference(const char* what, const std::vector<Item>& a,
                            const std::vector<Item>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    if (i == a.size() && i == b.size())
        return "";
    std::ostringstream out;
    out << what << " " << i << " of " << a.size() << " and " << b.size() << ": ";
    if (i < a.size())
        out << a[i];
    out << " against ";
    if (i < b.size())
        out << b[i];
    return out.str() + "; ";
}

std::string difference(const Poll& a, const Poll& b) {
    return firstDifference("event", a.events, b.events) + firstDifference("call", a.calls, b.calls);
}

// The position a packed value stands for, worked out on signed values.
int unpackedX(int value) {
    const int low = value & 0xFFFF;
    return low >= 0x8000 ? low - 0x10000 : low;
}
int unpackedY(int value) {
    const long long high = (static_cast<long long>(value) + 0x100000000LL) % 0x100000000LL / 65536;
    return static_cast<int>(high >= 0x8000 ? high - 0x10000 : high);
}

bool carriesPosition(unsigned code) {
    return (code >= IM_MOUSEMOVE && code <= IM_MBUTTONUP) ||
           (code >= IM_XBUTTON1DOWN && code <= IM_XBUTTON2UP);
}

// Every event of a C poll, checked for its unpacked position.
std::vector<Event> checkedEvents(const std::vector<ZORDllEvent>& events) {
    for (const ZORDllEvent& event : events) {
        const bool position = carriesPosition(event.code);
        EXPECT_EQ(event.x, position ? unpackedX(event.value) : 0) << plain(event);
        EXPECT_EQ(event.y, position ? unpackedY(event.value) : 0) << plain(event);
    }
    return plain(events);
}

// The two views of a host with a threshold of 2 pixels: the classes, or a C handle.
class View {
public:
    virtual ~View() = default;
    virtual void open(HWND window, bool extraButtons) = 0;
    virtual void message(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual std::vector<Event> frame() = 0;
    virtual void close() = 0;
};

class ClassesView : public View {
public:
    void open(HWND window, bool extraButtons) override {
        if (extraButtons)
            host.keys.SetExtraButtons(true);
        ASSERT_TRUE(host.init(window));
    }
    void message(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        host.keys.OnWindowMessage(window, msg, wParam, lParam);
    }
    std::vector<Event> frame() override {
        host.device.GainKeyBoardState();
        host.device.DealMouse();
        return host.sink.take();
    }
    void close() override {
        host.device.Release();
        host.keys.EndWindowMessageMode();
    }

private:
    ReplayHost host;
};

class CView : public View {
public:
    void open(HWND window, bool extraButtons) override {
        ZORDllInputInfo info = inputInfo(window);
        info.mousePrecision = 2;
        info.flags = extraButtons ? ZORDLL_INPUT_EXTRA_BUTTONS : 0;
        ASSERT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
    }
    void message(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) override {
        zordll_input_window_message(input, window, msg, wParam, lParam);
    }
    // Arrays of 5, so that most polls with events take them in several calls.
    std::vector<Event> frame() override {
        zordll_input_read_keyboard(input);
        return checkedEvents(pollAll(input, 5));
    }
    void close() override {
        zordll_input_destroy(input);
        input = nullptr;
    }

private:
    ZORDllInput* input = nullptr;
};

// The calls with the window, which each run creates anew, as 1.
std::vector<zorsim::Call> withoutWindow(std::vector<zorsim::Call> calls, HWND window) {
    for (zorsim::Call& call : calls)
        if (call.arg1 == handle(window))
            call.arg1 = 1;
    return calls;
}

// The polls of a view, each frame run by `step` until it returns false; the simulated window's
// messages go to the view, as a host's window procedure gives them.
std::vector<Poll> run(View& view, HWND window, bool extraButtons,
                      const std::function<bool(const std::function<void()>&)>& step) {
    zorsim::setWindowProcedure([&view](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
        view.message(w, msg, wParam, lParam);
    });
    view.open(window, extraButtons);
    zorsim::clearCalls();
    std::vector<Poll> polls;
    while (step([&] {
        std::vector<Event> events = view.frame();
        polls.push_back({events, withoutWindow(zorsim::calls(), window)});
        zorsim::clearCalls();
    })) {
    }
    view.close();
    zorsim::setWindowProcedure(nullptr);
    EXPECT_EQ(zorsim::liveInterfaces(), 0);
    return polls;
}

std::vector<Poll> replay(View& view, const std::string& path, bool extraButtons) {
    zorreplay::Session session;
    EXPECT_TRUE(session.open(path))
        << (session.problems().empty() ? "" : session.problems()[0].text());
    std::vector<Poll> polls =
        run(view, session.window(), extraButtons,
            [&](const std::function<void()>& frame) { return session.step(frame); });
    EXPECT_TRUE(session.problems().empty());
    return polls;
}

size_t eventCount(const std::vector<Poll>& polls) {
    size_t count = 0;
    for (const Poll& poll : polls)
        count += poll.events.size();
    return count;
}

struct Recorded {
    const char* file;
    bool extraButtons;
    size_t leastEvents; // what the session shows at least, so that a comparison of nothing fails
};

class CApiParityTest : public ::testing::TestWithParam<Recorded> {};

TEST_P(CApiParityTest, ASessionGivesTheSameCallsAndEventsThroughBothViews) {
    const std::string path = std::string(ZORDLL_SOURCE_DIR) + "/" + GetParam().file;
    ClassesView classes;
    CView c;
    const std::vector<Poll> viaClasses = replay(classes, path, GetParam().extraButtons);
    const std::vector<Poll> viaC = replay(c, path, GetParam().extraButtons);
    EXPECT_GE(eventCount(viaClasses), GetParam().leastEvents);
    ASSERT_EQ(viaC.size(), viaClasses.size());
    for (size_t i = 0; i < viaC.size(); ++i)
        EXPECT_TRUE(viaC[i] == viaClasses[i])
            << "poll " << i + 1 << ": " << difference(viaC[i], viaClasses[i]);
}

// The tour: moves, clicks, double clicks, right clicks, middle and chord drags, wheel turns,
// modifiers and keys; the window's messages between polls, with and without the extra
// buttons; a host's own recording.
INSTANTIATE_TEST_SUITE_P(
    Sessions, CApiParityTest,
    ::testing::Values(Recorded{"examples/tour.session", false, 40},
                      Recorded{"tools/replay/tests/sessions/messages.session", false, 10},
                      Recorded{"tools/replay/tests/sessions/messages.session", true, 12},
                      Recorded{"tools/replay/tests/sessions/options.session", false, 4},
                      Recorded{"examples/hosttest/paint.session", false, 10}));

// A poll that delivers a full backlog, every button and modifier among its transitions: the
// C handle's queue holds every event, in the order the classes send them.
TEST(CApiParityBacklogTest, AFullBacklogGivesTheSameEventsThroughBothViews) {
    const UINT presses[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN};
    const UINT releases[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_XBUTTONUP};
    const auto backlog = [&](View& view) {
        zorsim::reset();
        zorsim::resetReleaseClocks();
        zorsim::setTickCount(5000);
        const HWND window = zorsim::createWindow();
        return run(view, window, true, [&, polls = 0](const std::function<void()>& frame) mutable {
            if (polls++ == 2)
                return false;
            for (int i = 0; polls == 2 && i < 700; ++i) {
                const int button = i % 4;
                const WPARAM x = button == 3 ? static_cast<WPARAM>(XBUTTON1 + i / 4 % 2) << 16 : 0;
                const LPARAM at = ((80 + i % 9) << 16) | (100 + i % 13);
                zorsim::setVirtualKey(VK_SHIFT, i % 3 == 0 ? 0x80 : 0);
                const POINT pos = {LONG(100 + i % 13), LONG(80 + i % 9)};
                zorsim::sendMessage(window, presses[button], x, at, DWORD(5000 + 7 * i), pos);
                zorsim::sendMessage(window, releases[button], x, at, DWORD(5003 + 7 * i), pos);
                if (i % 50 == 0)
                    zorsim::sendMessage(window, WM_MOUSEHWHEEL, WPARAM(120u << 16), at,
                                        DWORD(5004 + 7 * i), pos);
            }
            zorsim::setCursorPos(300, 200);
            frame();
            return true;
        });
    };
    ClassesView classes;
    CView c;
    const std::vector<Poll> viaClasses = backlog(classes);
    const std::vector<Poll> viaC = backlog(c);
    ASSERT_EQ(viaClasses.size(), 2u);
    EXPECT_GT(viaClasses[1].events.size(), size_t{CKB_TRANSITION_CAPACITY})
        << "a backlog of a full queue";
    ASSERT_EQ(viaC.size(), viaClasses.size());
    for (size_t i = 0; i < viaC.size(); ++i)
        EXPECT_TRUE(viaC[i] == viaClasses[i])
            << "poll " << i + 1 << ": " << difference(viaC[i], viaClasses[i]);
}

} // namespace
