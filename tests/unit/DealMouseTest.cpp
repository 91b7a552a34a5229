/*
 * Drives ZORInputDevice::DealMouse against a simulated desktop and checks, poll by poll, exactly
 * which events the sink receives and in what order. Many tests give run a list of steps; it primes
 * the device, then sets clock, cursor, keys and wheel before each poll. Tests that need a sink,
 * Init record or call log of their own poll by hand. The device remembers cursor, buttons and
 * release times between polls, so a step's expected events depend on the steps before it. Within
 * one poll drags come first, then the wheel, button changes and the move.
 */
#include "SimFixture.h"

#include <climits>

namespace {

using zorsim::Op;
using zorsim::Target;

// The same bits describe the keys held and the modifiers an event carries, so both sides of a step
// use these names.
constexpr unsigned L = IMF_LBUTTON, R = IMF_RBUTTON, M = IMF_MBUTTON, CTRL = IMF_CONTROL,
                   SHIFT = IMF_SHIFT, ALT = IMF_ALT;

// One poll: what the desktop shows (cursor, the keys held, given as IMF_ bits, a wheel turn,
// the time passed since the previous poll) and the events the sink must receive.
struct Step {
    POINT cursor;
    unsigned held;
    LONG wheel;
    DWORD after;
    std::vector<Event> expected;
    bool chord = false; // expected to be in progress after the poll
};

// Writes the keys named by IMF_ bits into the simulated virtual-key array.
void holdKeys(unsigned held) {
    const struct {
        unsigned bit;
        BYTE vk;
    } keys[] = {{L, VK_LBUTTON},    {R, VK_RBUTTON},   {M, VK_MBUTTON},
                {CTRL, VK_CONTROL}, {SHIFT, VK_SHIFT}, {ALT, VK_MENU}};
    // Every listed key is written on each call, so a key whose bit is missing from held is
    // released rather than left as it was.
    for (const auto& key : keys)
        zorsim::setVirtualKey(key.vk, (held & key.bit) ? 0x80 : 0);
}

class DealMouseTest : public SimTest {
protected:
    // Primes the device at the first step's cursor, then runs the steps one poll each.
    void run(const std::vector<Step>& steps, int precision = 0) {
        // A device the test has already opened or initialised is kept, so run can poll one with
        // unusual settings.
        ZORInputDevice& dev = device ? *device : openDevice();
        dev.SetMousePrecision(precision);
        zorsim::setCursorPos(steps.front().cursor.x, steps.front().cursor.y);
        // This poll stores the starting cursor. Without it the first step would measure its motion
        // from wherever the device last saw the cursor, (0, 0) for a new one, and report an extra
        // move. Whatever it sends is thrown away by the take below.
        dev.DealMouse();
        sink.take();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i + 1);
            zorsim::advanceTicks(step.after);
            zorsim::setCursorPos(step.cursor.x, step.cursor.y);
            holdKeys(step.held);
            zorsim::turnWheel(step.wheel);
            EXPECT_EQ(dev.DealMouse(), 0);
            EXPECT_EQ(sink.take(), step.expected);
            // The call answers 0 while a chord is in progress and 1 otherwise.
            EXPECT_EQ(dev.IsFullEndDoubleButtonDown(), step.chord ? 0 : 1);
        }
    }
};

const POINT At{100, 200};
// Positions travel as one int, x in the low 16 bits and y in the high 16: (200 << 16) | 100 =
// 13107300.
const int Here = P(100, 200);

// The releases fall 100 ticks apart, under the double-click time. Each one after the first is
// measured from the release just before it, so a triple click gives two double clicks. Holding the
// button sends nothing more.
TEST_F(DealMouseTest, LeftSingleDoubleAndTripleClicks) {
    run({
        {At, L, 0, 50, {{IM_LBUTTONDOWN, Here, L}}},
        {At, L, 0, 50, {}},
        {At, 0, 0, 50, {{IM_LBUTTONUP, Here, 0}}},
        {At, L, 0, 50, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 50, {{IM_LBUTTONUP, Here, 0}, {IM_LBUTTONDBLCLK, Here, 0}}},
        {At, L, 0, 50, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 50, {{IM_LBUTTONUP, Here, 0}, {IM_LBUTTONDBLCLK, Here, 0}}},
    });
}

// The left release comes 20 ticks after the first right one and is no double click, so the buttons
// do not share a clock. The second right release, 40 ticks after the first, still counts in spite
// of the left click between them.
TEST_F(DealMouseTest, RightClicksUseTheirOwnCodesAndClock) {
    run({
        {At, R, 0, 10, {{IM_RBUTTONDOWN, Here, R}}},
        {At, 0, 0, 10, {{IM_RBUTTONUP, Here, 0}}},
        {At, L, 0, 10, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 10, {{IM_LBUTTONUP, Here, 0}}},
        {At, R, 0, 10, {{IM_RBUTTONDOWN, Here, R}}},
        {At, 0, 0, 10, {{IM_RBUTTONUP, Here, 0}, {IM_RBUTTONDBLCLK, Here, 0}}},
    });
    // The steps above use the names on both sides and would still match if the two values were
    // swapped; only the literals pin them down.
    EXPECT_EQ(IM_RBUTTONUP, 1132u);
    EXPECT_EQ(IM_RBUTTONDBLCLK, 1131u);
}

// A double click needs the releases less than the double-click time apart: 500 is too late.
TEST_F(DealMouseTest, DoubleClickBoundary) {
    // Releases come at ticks 20, 520, 1019 and 1019 from the start. The gaps are 500, 499 and 0,
    // and only 499 lies strictly between 0 and the double-click time.
    run({
        {At, L, 0, 10, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 10, {{IM_LBUTTONUP, Here, 0}}},
        {At, L, 0, 250, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 250, {{IM_LBUTTONUP, Here, 0}}},
        {At, L, 0, 250, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 249, {{IM_LBUTTONUP, Here, 0}, {IM_LBUTTONDBLCLK, Here, 0}}},
        {At, L, 0, 0, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 0, {{IM_LBUTTONUP, Here, 0}}}, // same tick: not a double click
    });
}

TEST_F(DealMouseTest, DoubleClickAcrossTheTickCountWrap) {
    // The first release is at 0xFFFFFF10 and the second at 0x50, after the wrap. Unsigned
    // subtraction still gives 0x140, which is 320 ticks and a double click.
    zorsim::setTickCount(0xFFFFFF00u);
    run({
        {At, L, 0, 0, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 0x10, {{IM_LBUTTONUP, Here, 0}}},
        {At, L, 0, 0x100, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 0x40, {{IM_LBUTTONUP, Here, 0}, {IM_LBUTTONDBLCLK, Here, 0}}},
    });
    EXPECT_EQ(GetTickCount(), 0x50u);
}

// Releases 0x1100 ticks apart across the wrap: far more than the double-click time.
TEST_F(DealMouseTest, LongIntervalAcrossTheTickCountWrapIsNoDoubleClick) {
    zorsim::setTickCount(0xFFFFFF00u);
    run({
        {At, L, 0, 0, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 0x10, {{IM_LBUTTONUP, Here, 0}}},
        {At, L, 0, 0x100, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 0x1000, {{IM_LBUTTONUP, Here, 0}}},
    });
    // 0xFFFFFF10 + 0x1100 wraps to 0x1010, so the clock did pass zero between the releases.
    EXPECT_EQ(GetTickCount(), 0x1010u);
}

// The device times releases with the double-click time its Init read, not the one its
// constructor read nor 500.
TEST_F(DealMouseTest, DoubleClickTimeReadByInitTimesTheReleases) {
    // The first two cases come out the other way if 500 is used: 600 apart would be too late and
    // 300 apart would be a double click. The third shows that a short time still allows one.
    const struct {
        UINT doubleClickTime;
        DWORD apart;
        bool doubleClick;
    } cases[] = {{800, 600, true}, {200, 300, false}, {200, 150, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.doubleClickTime << " ms, " << c.apart << " apart");
        // The time is 500 for the constructor, the case's own value for Init alone, and 500 again
        // while polling, so a value taken at either other moment shows up as a wrong result.
        zorsim::setDoubleClickTime(500);
        device = std::make_unique<ZORInputDevice>();
        zorsim::setDoubleClickTime(c.doubleClickTime);
        ZORInputInit init = record(true, true);
        ASSERT_EQ(device->Init(&init), 0);
        zorsim::setDoubleClickTime(500);
        std::vector<Event> second = {{IM_LBUTTONUP, Here, 0}};
        if (c.doubleClick)
            second.push_back({IM_LBUTTONDBLCLK, Here, 0});
        // run finds device already set and polls that one. The two halves of apart add up to it
        // even when it is odd.
        run({
            {At, L, 0, 10000, {{IM_LBUTTONDOWN, Here, L}}},
            {At, 0, 0, 10, {{IM_LBUTTONUP, Here, 0}}},
            {At, L, 0, c.apart / 2, {{IM_LBUTTONDOWN, Here, L}}},
            {At, 0, 0, c.apart - c.apart / 2, second},
        });
    }
}

// Advances the clock while the second left release is being delivered.
class ClockAdvancingSink : public RecordingSink {
public:
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        RecordingSink::OnInputMessage(code, value, modifiers);
        // The counter moves only on left releases, because && skips it for other codes.
        if (code == IM_LBUTTONUP && ++m_releases == 2)
            zorsim::advanceTicks(1000);
    }

private:
    int m_releases = 0;
};

// The double click and the time kept for the next release are both taken before the up
// event goes out, whatever the sink does with the clock meanwhile.
TEST_F(DealMouseTest, DoubleClickIsDecidedBeforeTheUpEventIsSent) {
    ClockAdvancingSink clocked;
    ZORInputDevice& dev = openDevice(true, true, &clocked);
    zorsim::setCursorPos(At.x, At.y);
    dev.DealMouse();
    // If the clock were read after the up event, the second release would seem 1100 ticks late and
    // lose its double click, while the third would seem only 100 ticks after the second and gain
    // one.
    const std::vector<std::pair<DWORD, std::vector<Event>>> releases = {
        {10000, {{IM_LBUTTONUP, Here, 0}}},
        {100, {{IM_LBUTTONUP, Here, 0}, {IM_LBUTTONDBLCLK, Here, 0}}},
        {100, {{IM_LBUTTONUP, Here, 0}}}, // 1100 after the previous release's own tick
    };
    for (const auto& [after, expected] : releases) {
        holdKeys(L);
        dev.DealMouse();
        // Drops the press, so that only the release's events are compared.
        clocked.take();
        zorsim::advanceTicks(after);
        holdKeys(0);
        dev.DealMouse();
        EXPECT_EQ(clocked.take(), expected) << after << " ticks after the press";
    }
}

// The quiet polls after the release show that the button is stored as up, which lets the next
// press count as new. The releases are 40 ticks apart, yet the middle button gets no double click.
TEST_F(DealMouseTest, MiddleReleaseIsSentOnceAndTheNextPressIsSeen) {
    run({
        {At, M, 0, 10, {{IM_DRAGX, 0, M}, {IM_DRAGY, 0, M}, {IM_MBUTTONDOWN, Here, M}}},
        {At, 0, 0, 10, {{IM_MBUTTONUP, Here, 0}}},
        {At, 0, 0, 10, {}},
        {At, 0, 0, 10, {}},
        {At, M, 0, 10, {{IM_DRAGX, 0, M}, {IM_DRAGY, 0, M}, {IM_MBUTTONDOWN, Here, M}}},
        {At, 0, 0, 10, {{IM_MBUTTONUP, Here, 0}}},
        {At, 0, 0, 10, {}},
    });
}

// Every byte value of the keyboard manager's array: down when any of the bits 0xF0 is set.
TEST_F(DealMouseTest, KeyManagerBytesCountAsDownFrom0x10) {
    ZORInputDevice& dev = openDevice();
    dev.SetMousePrecision(-1); // a move every poll, carrying the modifiers
    zorsim::setCursorPos(At.x, At.y);
    // 0x0F & 0xF0 is 0, so the button is up; 0x10 is the first value that counts as down. The
    // toggle bit 0x01 alone does not.
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << value);
        const bool down = (value & 0xF0) != 0;
        // Two advances a round put the releases 2000 ticks apart, too far for a double click to
        // join the expected events.
        zorsim::advanceTicks(1000);
        zorsim::setVirtualKey(VK_LBUTTON, static_cast<BYTE>(value));
        zorsim::setVirtualKey(VK_SHIFT, static_cast<BYTE>(value));
        dev.DealMouse();
        const std::vector<Event> pressed =
            down ? std::vector<Event>{{IM_LBUTTONDOWN, Here, L | SHIFT},
                                      {IM_MOUSEMOVE, Here, L | SHIFT}}
                 : std::vector<Event>{{IM_MOUSEMOVE, Here, 0}};
        EXPECT_EQ(sink.take(), pressed);
        zorsim::advanceTicks(1000);
        holdKeys(0);
        dev.DealMouse();
        std::vector<Event> released = {{IM_MOUSEMOVE, Here, 0}};
        if (down)
            released.insert(released.begin(), Event{IM_LBUTTONUP, Here, 0});
        EXPECT_EQ(sink.take(), released);
    }
}

// While the middle button is held each poll sends both drags, even at zero motion. They carry the
// change since the previous poll, 105 - 100 = 5 and 197 - 200 = -3, and no move is sent beside
// them.
TEST_F(DealMouseTest, MiddleButtonDragsWithAndWithoutMotion) {
    run({
        {At, M, 0, 10, {{IM_DRAGX, 0, M}, {IM_DRAGY, 0, M}, {IM_MBUTTONDOWN, Here, M}}},
        {At, M, 0, 10, {{IM_DRAGX, 0, M}, {IM_DRAGY, 0, M}}},
        {{105, 197}, M, 0, 10, {{IM_DRAGX, 5, M}, {IM_DRAGY, -3, M}}},
        {{105, 197}, 0, 0, 10, {{IM_MBUTTONUP, P(105, 197), 0}}},
    });
}

// The right button joining the left starts a chord, so its press is not reported. With one button
// let go the chord goes on but motion is a plain move again. The poll that sees both up only ends
// the chord; the left release, whose press was reported, follows one poll later.
TEST_F(DealMouseTest, ChordStartedFromTheLeftEndsOneButtonAtATime) {
    run({
        {At, L, 0, 10, {{IM_LBUTTONDOWN, Here, L}}},
        {At, L | R, 0, 10, {{IM_DRAGX, 0, L | R}, {IM_DRAGY, 0, L | R}}, true},
        {{110, 210}, L | R, 0, 10, {{IM_DRAGX, 10, L | R}, {IM_DRAGY, 10, L | R}}, true},
        {{120, 220}, L, 0, 10, {{IM_MOUSEMOVE, P(120, 220), L}}, true},
        {{120, 220}, 0, 0, 10, {}},
        {{120, 220}, 0, 0, 10, {{IM_LBUTTONUP, P(120, 220), 0}}},
    });
}

// Only the right press was reported before the chord, so only the right button gets a release.
TEST_F(DealMouseTest, ChordStartedFromTheRight) {
    run({
        {At, R, 0, 10, {{IM_RBUTTONDOWN, Here, R}}},
        {At, L | R, 0, 10, {{IM_DRAGX, 0, L | R}, {IM_DRAGY, 0, L | R}}, true},
        {At, R, 0, 10, {}, true},
        {At, 0, 0, 10, {}},
        {At, 0, 0, 10, {{IM_RBUTTONUP, Here, 0}}},
    });
}

// Neither press was reported, so no release is owed; the last poll shows that nothing was held
// back.
TEST_F(DealMouseTest, ChordPressedAndReleasedBetweenTwoPollsSendsOnlyDrags) {
    run({
        {At, L | R, 0, 10, {{IM_DRAGX, 0, L | R}, {IM_DRAGY, 0, L | R}}, true},
        {At, 0, 0, 10, {}},
        {At, 0, 0, 10, {}},
    });
}

// Release to release, wherever the cursor went in between.
TEST_F(DealMouseTest, DoubleClickHasNoDistanceLimit) {
    const POINT far{900, 700};
    // The press poll also sends a move, since the cursor jumped by 800 and 500, both over the
    // threshold of 0.
    run({
        {At, L, 0, 10, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 10, {{IM_LBUTTONUP, Here, 0}}},
        {far, L, 0, 10, {{IM_LBUTTONDOWN, P(900, 700), L}, {IM_MOUSEMOVE, P(900, 700), L}}},
        {far, 0, 0, 10, {{IM_LBUTTONUP, P(900, 700), 0}, {IM_LBUTTONDBLCLK, P(900, 700), 0}}},
    });
}

struct ThresholdCase {
    int precision;
    POINT to;
    bool moves;
};

// A move needs the absolute change on each axis to be greater than the precision. With 5, a change
// of 5 and 5 is not enough but 6 and 6 is. With 0, motion along one axis fails because the other
// change is 0. A negative precision lets even a still cursor send a move.
TEST_F(DealMouseTest, MovesNeedBothAxesPastTheThreshold) {
    const ThresholdCase cases[] = {
        {-1, {100, 200}, true},      {0, {100, 200}, false},
        {0, {150, 200}, false},      {0, {100, 150}, false},
        {0, {101, 201}, true},       {0, {99, 199}, true},
        {5, {105, 195}, false},      {5, {106, 194}, true},
        {5, {200, 205}, false},      {INT_MAX, {-100000, 100000}, false},
        {INT_MIN, {100, 200}, true},
    };
    openDevice();
    // Each run primes at (100, 200) again, so where the last case left the cursor does not matter.
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "precision " << c.precision << " to " << c.to.x << "," << c.to.y);
        std::vector<Event> still, moved;
        if (c.precision < 0)
            still.push_back({IM_MOUSEMOVE, Here, 0});
        if (c.moves)
            moved.push_back({IM_MOUSEMOVE, P(c.to.x, c.to.y), 0});
        run({{At, 0, 0, 10, still}, {c.to, 0, 0, 10, moved}}, c.precision);
    }
}

// The threshold applies to each poll's motion, not to the distance travelled: a slow
// diagonal, or a fast motion along one axis, sends no move at all.
TEST_F(DealMouseTest, SlowOrOneAxisMotionSendsNoMove) {
    // Each diagonal step changes both axes by 2, which is not more than the threshold of 2,
    // although the cursor travels 40 on each axis. The second loop goes on from (140, 240), where
    // the first ends, with y fixed.
    std::vector<Step> steps;
    for (int i = 0; i <= 20; ++i)
        steps.push_back({{100 + 2 * i, 200 + 2 * i}, 0, 0, 10, {}});
    for (int i = 1; i <= 5; ++i)
        steps.push_back({{140 + 100 * i, 240}, 0, 0, 10, {}});
    run(steps, 2);
}

// The unpacking the host guide shows gives back every position of a desktop up to 32767
// pixels from the primary monitor's origin, left and above it included.
TEST_F(DealMouseTest, PackedPositionUnpacksWithSignedShorts) {
    const POINT positions[] = {{0, 0},       {1919, 1079},  {-1, -1},
                               {-1920, 300}, {2560, -1440}, {32767, -32768}};
    openDevice();
    for (const POINT& p : positions) {
        zorsim::setVirtualKey(VK_LBUTTON, 0x80);
        zorsim::setCursorPos(p.x, p.y);
        device->DealMouse();
        zorsim::setVirtualKey(VK_LBUTTON, 0);
        device->DealMouse();
        // The press is the first event of the two polls, ahead of any move, so front() is the
        // packed position of the press.
        const int value = sink.take().front().value;
        const short x = static_cast<short>(value & 0xFFFF);
        // The cast to unsigned makes the shift bring in zeros, and the cast to short restores the
        // sign: for y = -1440 the upper half is 0xFA60, which reads back as -1440.
        const short y = static_cast<short>(static_cast<unsigned>(value) >> 16);
        EXPECT_EQ(x, p.x) << p.x << "," << p.y;
        EXPECT_EQ(y, p.y) << p.x << "," << p.y;
    }
}

// The motion is taken modulo 2^32: INT32_MIN - INT32_MAX becomes 1 and INT32_MAX - INT32_MIN
// becomes -1, the values the drags carry in the last step.
TEST_F(DealMouseTest, ExtremeCoordinatesWrapWithoutOverflow) {
    openDevice();
    run({
        {{INT32_MIN, INT32_MAX}, 0, 0, 10, {}},
        {{INT32_MAX, INT32_MIN}, 0, 0, 10, {{IM_MOUSEMOVE, P(INT32_MAX, INT32_MIN), 0}}},
        {{INT32_MIN, INT32_MAX},
         M,
         0,
         10,
         {{IM_DRAGX, 1, M}, {IM_DRAGY, -1, M}, {IM_MBUTTONDOWN, P(INT32_MIN, INT32_MAX), M}}},
    });
}

// Only the low 16 bits of x are kept, so x = -1 gives 0xFFFF and leaves y = 2 intact above it. For
// (3, -1) the result is 0xFFFF0003, or -65533 as an int. The threshold of 1000 keeps moves out of
// the list.
TEST_F(DealMouseTest, PackedPositionTruncatesNegativeCoordinates) {
    run(
        {
            {{-1, 2}, L, 0, 10, {{IM_LBUTTONDOWN, 0x0002FFFF, L}}},
            {{3, -1}, 0, 0, 10, {{IM_LBUTTONUP, -65533, 0}}},
        },
        1000);
}

// run primes at (150, 250), so the second step is the one whose move the wheel holds back. That
// motion is not made up later: the third step moves because the cursor changed again.
TEST_F(DealMouseTest, WheelTurnsSuppressTheMove) {
    run({
        {{150, 250}, 0, 120, 10, {{IM_WHEEL, 120, 0}}},
        {{100, 200}, 0, -240, 10, {{IM_WHEEL, -240, 0}}},
        {{150, 250}, 0, 0, 10, {{IM_MOUSEMOVE, P(150, 250), 0}}},
    });
}

// The modifiers are those of the poll itself, so the left release no longer carries the left
// button's bit.
TEST_F(DealMouseTest, ModifiersGoWithEveryEventOfThePoll) {
    run({
        {At, SHIFT | CTRL | ALT | L, 0, 10, {{IM_LBUTTONDOWN, Here, SHIFT | CTRL | ALT | L}}},
        {{50, 50}, SHIFT, 120, 10, {{IM_WHEEL, 120, SHIFT}, {IM_LBUTTONUP, P(50, 50), SHIFT}}},
    });
}

// The most one poll can send while the array stays put.
TEST_F(DealMouseTest, SevenEventsInOnePoll) {
    // The middle button brings the drags, and the left release comes 20 ticks after the previous
    // one, hence the double click. Right and middle together are no chord, so both presses are
    // reported, and the motion of 1 and 2 sends no move.
    run({
        {At, L, 0, 10, {{IM_LBUTTONDOWN, Here, L}}},
        {At, 0, 0, 10, {{IM_LBUTTONUP, Here, 0}}},
        {At, L, 0, 10, {{IM_LBUTTONDOWN, Here, L}}},
        {{101, 202},
         R | M,
         120,
         10,
         {{IM_DRAGX, 1, R | M},
          {IM_DRAGY, 2, R | M},
          {IM_WHEEL, 120, R | M},
          {IM_LBUTTONUP, P(101, 202), R | M},
          {IM_LBUTTONDBLCLK, P(101, 202), R | M},
          {IM_RBUTTONDOWN, P(101, 202), R | M},
          {IM_MBUTTONDOWN, P(101, 202), R | M}}},
    });
}

// Changes the keyboard manager's array while an event is being delivered.
class ReleasingSink : public RecordingSink {
public:
    ReleasingSink(CKBManager& keys, unsigned int onCode, BYTE vk)
        : m_keys(keys), m_onCode(onCode), m_vk(vk) {}
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        RecordingSink::OnInputMessage(code, value, modifiers);
        // Writes straight into the array the device reads from, in the middle of its poll.
        if (code == m_onCode)
            m_keys.KeyState()[m_vk] = 0;
    }

private:
    CKBManager& m_keys;
    unsigned int m_onCode;
    BYTE m_vk;
};

// Both buttons are down when the drags go out, then the sink clears the right one. The chord check
// that follows sees the left button alone and reports its press, but the modifiers were taken
// earlier and still include the right.
TEST_F(DealMouseTest, LaterStepsSeeTheSinksChangesToTheArray) {
    ReleasingSink releasing(keys, IM_DRAGY, VK_RBUTTON);
    ZORInputDevice& dev = openDevice(true, true, &releasing);
    zorsim::setCursorPos(At.x, At.y);
    dev.DealMouse();
    releasing.take();
    holdKeys(L | R);
    dev.DealMouse();
    const std::vector<Event> expected = {
        {IM_DRAGX, 0, L | R}, {IM_DRAGY, 0, L | R}, {IM_LBUTTONDOWN, Here, L | R}};
    EXPECT_EQ(releasing.take(), expected) << "no chord: the right button was gone by then";
    EXPECT_EQ(dev.IsFullEndDoubleButtonDown(), 1);
}

// Raises the movement threshold while an event is being delivered.
class ThresholdRaisingSink : public RecordingSink {
public:
    // Must be set before the first poll, since OnInputMessage uses it unchecked. It cannot be
    // passed earlier because the device is opened with this sink.
    ZORInputDevice* device = nullptr;
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        RecordingSink::OnInputMessage(code, value, modifiers);
        device->SetMousePrecision(1000);
    }
};

// The cursor goes from (0, 0) to (100, 200). The press event raises the threshold to 1000, which
// would suppress the move if it were decided afterwards.
TEST_F(DealMouseTest, TheMoveIsDecidedBeforeAnyEventIsSent) {
    ThresholdRaisingSink raising;
    ZORInputDevice& dev = openDevice(true, true, &raising);
    raising.device = &dev;
    holdKeys(L);
    zorsim::setCursorPos(At.x, At.y);
    dev.DealMouse();
    const std::vector<Event> expected = {{IM_LBUTTONDOWN, Here, L}, {IM_MOUSEMOVE, Here, L}};
    EXPECT_EQ(raising.take(), expected);
}

TEST_F(DealMouseTest, WithoutASinkNothingIsRead) {
    ZORInputDevice dev;
    ZORInputInit init = record(true, true);
    init.pSink = nullptr;
    ASSERT_EQ(dev.Init(&init), 0);
    // Forgets the calls Init made, so anything in the log comes from the poll.
    zorsim::clearCalls();
    zorsim::setCursorPos(40, 40);
    EXPECT_EQ(dev.DealMouse(), 1);
    EXPECT_TRUE(zorsim::calls().empty());
    EXPECT_EQ(dev.GetCursorPos()->x, 0);
}

// A new device holds (0, 0) as its last cursor, so its first poll counts as motion of 30 and 40.
TEST_F(DealMouseTest, FirstPollMovesFromTheOrigin) {
    ZORInputDevice& dev = openDevice();
    zorsim::setCursorPos(30, 40);
    dev.DealMouse();
    EXPECT_EQ(sink.take(), (std::vector<Event>{{IM_MOUSEMOVE, P(30, 40), 0}}));
    EXPECT_EQ(dev.GetCursorPos()->x, 30);
    EXPECT_EQ(dev.GetCursorPos()->y, 40);
}

TEST_F(DealMouseTest, WithoutAKeyboardManagerButtonsReadAsUp) {
    ZORInputDevice& dev = openDevice();
    ZORInputInit init = record(true, true);
    init.pKBManager = nullptr;
    ASSERT_EQ(dev.Init(&init), 0);
    holdKeys(L | SHIFT);
    zorsim::setCursorPos(At.x, At.y);
    // The wheel still arrives because it does not depend on the manager, and it suppresses the
    // first poll's move. Neither event carries SHIFT, although it is held.
    zorsim::turnWheel(120);
    dev.DealMouse();
    zorsim::setCursorPos(300, 300);
    dev.DealMouse();
    const std::vector<Event> expected = {{IM_WHEEL, 120, 0}, {IM_MOUSEMOVE, P(300, 300), 0}};
    EXPECT_EQ(sink.take(), expected);
    EXPECT_TRUE(zorsim::calls(Op::GetKeyboardState).empty());
}

// A new Init without a manager while buttons were seen down: they now read as up, so their
// releases are reported, without modifiers; nothing is pressed again.
TEST_F(DealMouseTest, WithoutAKeyboardManagerButtonsSeenDownAreReleased) {
    ZORInputDevice& dev = openDevice();
    zorsim::setCursorPos(At.x, At.y);
    holdKeys(L | M | SHIFT);
    dev.DealMouse();
    sink.take();
    ZORInputInit init = record(true, true);
    init.pKBManager = nullptr;
    ASSERT_EQ(dev.Init(&init), 0);
    zorsim::advanceTicks(10);
    dev.DealMouse();
    const std::vector<Event> expected = {{IM_LBUTTONUP, Here, 0}, {IM_MBUTTONUP, Here, 0}};
    EXPECT_EQ(sink.take(), expected);
    // The simulated keys are still held, yet the releases are not repeated.
    dev.DealMouse();
    EXPECT_TRUE(sink.take().empty());
}

// Release keeps the sink and the last mouse state. With no mouse left to read, nothing replaces
// the -120, so each later poll sends it again and the jump to (500, 500) brings no move.
TEST_F(DealMouseTest, AfterReleaseTheLastWheelValueRepeats) {
    ZORInputDevice& dev = openDevice();
    zorsim::turnWheel(-120);
    zorsim::setCursorPos(At.x, At.y);
    dev.DealMouse();
    dev.Release();
    zorsim::setCursorPos(500, 500);
    dev.DealMouse();
    dev.DealMouse();
    const std::vector<Event> expected = {
        {IM_WHEEL, -120, 0}, {IM_WHEEL, -120, 0}, {IM_WHEEL, -120, 0}};
    EXPECT_EQ(sink.take(), expected);
}

// In absolute mode the wheel axis is a position: every poll sends it while it is not 0.
TEST_F(DealMouseTest, InAbsoluteModeTheWheelPositionIsSentEveryPoll) {
    ZORInputDevice& dev = openDevice();
    ASSERT_TRUE(dev.SetMouseMode(true));
    zorsim::setCursorPos(At.x, At.y);
    zorsim::turnWheel(120);
    dev.DealMouse();
    dev.DealMouse();
    // This brings the position back to 0, so the third poll sends nothing.
    zorsim::turnWheel(-120);
    dev.DealMouse();
    EXPECT_EQ(sink.take(), (std::vector<Event>{{IM_WHEEL, 120, 0}, {IM_WHEEL, 120, 0}}));
}

TEST_F(DealMouseTest, StoppedAcquisitionGivesTheMouseUpAfterEachRead) {
    ZORInputDevice& dev = openDevice();
    dev.stopmouseAcquire();
    EXPECT_TRUE(zorsim::calls().empty()) << "takes effect at the next poll";
    zorsim::turnWheel(120);
    dev.DealMouse();
    // Acquire answers S_FALSE because the mouse is still held from opening. The poll reads it and
    // then lets it go, before cursor and keys are read.
    const std::vector<zorsim::Call> expected = {
        {Op::Acquire, Target::Mouse, 0, 0, S_FALSE},
        {Op::GetDeviceState, Target::Mouse, 20, 0, S_OK},
        {Op::Unacquire, Target::Mouse, 0, 0, S_OK},
        {Op::GetCursorPos, Target::System, 0, 0, TRUE},
        {Op::GetKeyboardState, Target::System, 0, 0, TRUE},
    };
    EXPECT_EQ(zorsim::calls(), expected);
    zorsim::clearCalls();
    zorsim::turnWheel(120);
    dev.DealMouse();
    EXPECT_EQ(zorsim::calls().at(0).result, S_OK) << "acquired again";
    EXPECT_EQ(zorsim::calls().at(1).result, S_OK);
    EXPECT_EQ(sink.take().back(), (Event{IM_WHEEL, 120, 0}));
    dev.resumemouseAcquire();
    zorsim::clearCalls();
    dev.DealMouse();
    EXPECT_TRUE(zorsim::calls(Op::Unacquire).empty());
}

// The read before the failed one left a wheel turn in the buffer: it must not come again.
TEST_F(DealMouseTest, FailedMouseReadMeansNoWheel) {
    ZORInputDevice& dev = openDevice();
    zorsim::setCursorPos(At.x, At.y);
    zorsim::turnWheel(-120);
    dev.DealMouse();
    EXPECT_EQ(sink.take().front(), (Event{IM_WHEEL, -120, 0}));
    zorsim::turnWheel(120);
    zorsim::failNext(Op::GetDeviceState, DIERR_INPUTLOST, 1, Target::Mouse);
    dev.DealMouse();
    // Neither the old -120 nor the new 120 is reported; cursor and buttons are unchanged, so
    // nothing else could arrive.
    EXPECT_TRUE(sink.take().empty());
}

// In the background the cursor is still followed, but the mouse cannot be acquired: a wheel
// turn made then is never reported, not even once the window is back in front.
TEST_F(DealMouseTest, WheelTurnedInTheBackgroundIsLost) {
    ZORInputDevice& dev = openDevice();
    zorsim::setCursorPos(At.x, At.y);
    dev.DealMouse();
    sink.take();
    zorsim::setForeground(nullptr);
    zorsim::turnWheel(120);
    zorsim::setCursorPos(300, 300);
    EXPECT_EQ(dev.DealMouse(), 0);
    // The move needs no acquired mouse, as the position comes from the desktop cursor.
    EXPECT_EQ(sink.take(), (std::vector<Event>{{IM_MOUSEMOVE, P(300, 300), 0}}));
    zorsim::turnWheel(-120);
    zorsim::setForeground(window);
    dev.DealMouse();
    EXPECT_TRUE(sink.take().empty());
    // A turn made after the mouse is acquired again arrives as exactly 240, with nothing from the
    // background added.
    zorsim::turnWheel(240);
    dev.DealMouse();
    EXPECT_EQ(sink.take(), (std::vector<Event>{{IM_WHEEL, 240, 0}}));
}

// Buttons come from the key array and motion from the cursor, so both work without a mouse device.
// The turn of 120 is never read and therefore does not suppress the move.
TEST_F(DealMouseTest, PollWithoutAMouseStillReportsButtons) {
    openDevice(true, false);
    run({
        {At, L, 0, 10, {{IM_LBUTTONDOWN, Here, L}}},
        {{300, 300}, 0, 120, 10, {{IM_LBUTTONUP, P(300, 300), 0}, {IM_MOUSEMOVE, P(300, 300), 0}}},
    });
    EXPECT_TRUE(zorsim::calls(Op::GetDeviceState).empty());
}

} // namespace
