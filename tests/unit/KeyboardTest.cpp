/*
 * Polls a simulated keyboard through ZORInputDevice and checks the 256-byte key buffer, the
 * recorded platform calls and the recovery after input is lost. GainKeyBoardState fills the
 * buffer, and IsDown, IsKeyDown and GetKeyStatePtr answer from it, so a key set with setScanKey
 * shows after the next successful poll. A failed read zeroes the buffer and tries to acquire the
 * keyboard again, without a second read in the same poll. With no keyboard open the buffer stays
 * as it was until Clear.
 */
#include "SimFixture.h"

#include <cstring>

namespace {

using zorsim::Call;
using zorsim::Op;
using zorsim::Target;

class KeyboardTest : public SimTest {};

bool bufferIsZero(const ZORInputDevice& dev) {
    static const char zeros[256] = {};
    return std::memcmp(dev.GetKeyStatePtr(), zeros, 256) == 0;
}

TEST_F(KeyboardTest, PollReadsScanCodes) {
    ZORInputDevice& dev = openDevice();
    zorsim::setScanKey(0x2A, true); // left shift
    // 0xFF is the last index of the 256-byte buffer, so this covers its upper end.
    zorsim::setScanKey(0xFF, true);
    EXPECT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0x2A), 128);
    EXPECT_EQ(dev.IsDown(0xFF), 128);
    EXPECT_EQ(dev.IsDown(0x1E), 0);
    // The cast keeps the comparison unsigned; as a signed char the byte 0x80 would read as -128
    // and not equal 128.
    EXPECT_EQ(static_cast<unsigned char>(dev.GetKeyStatePtr()[0x2A]), 0x80);
    const std::vector<Call> expected = {{Op::GetDeviceState, Target::Keyboard, 256, 0, S_OK}};
    EXPECT_EQ(zorsim::calls(), expected);
}

// One row per read failure: what every acquisition answers, how many follow the read and
// what the poll then answers.
struct ReadFailure {
    HRESULT read;
    HRESULT acquire;
    // Acquire calls made by the poll itself: 2 after DIERR_INPUTLOST or DIERR_NOTACQUIRED, 1 after
    // the other errors in the table.
    std::size_t acquisitions;
    // Follows the acquisition, not the read: 0 when the keyboard could be acquired again, -1 when
    // it could not. A 0 therefore does not promise fresh key states.
    int result;
};

TEST_F(KeyboardTest, RecoversFromFailedReads) {
    const ReadFailure rows[] = {
        {DIERR_INPUTLOST, S_OK, 2, 0},
        {DIERR_NOTACQUIRED, S_OK, 2, 0},
        {DIERR_INPUTLOST, DIERR_OTHERAPPHASPRIO, 2, -1},
        {DIERR_INVALIDPARAM, S_OK, 1, 0},
        {E_FAIL, DIERR_OTHERAPPHASPRIO, 1, -1},
    };
    ZORInputDevice& dev = openDevice();
    zorsim::setScanKey(0x10, true);
    for (const ReadFailure& row : rows) {
        SCOPED_TRACE(testing::Message() << "read " << std::hex << row.read);
        // A good poll first puts 0x10 into the buffer as down, so that the zero check further on
        // proves the failed read wiped it.
        ASSERT_EQ(dev.GainKeyBoardState(), 0);
        ASSERT_EQ(dev.IsDown(0x10), 0x80);
        zorsim::clearCalls();
        zorsim::failNext(Op::GetDeviceState, row.read, 1, Target::Keyboard);
        // Allows for two acquisitions, the most a row expects. Rows that make one leave a use of
        // this rule behind, which would otherwise reach into the next row.
        zorsim::failNext(Op::Acquire, row.acquire, 2, Target::Keyboard);
        EXPECT_EQ(dev.GainKeyBoardState(), row.result);
        EXPECT_EQ(zorsim::calls(Op::Acquire, Target::Keyboard).size(), row.acquisitions);
        // Must stay after the count above, because it makes an Acquire call of its own.
        dev.KeyAcquire(); // uses up the rule a single acquisition left
        EXPECT_TRUE(bufferIsZero(dev)) << "every key reads as up after a failed read";
        EXPECT_EQ(zorsim::calls(Op::GetDeviceState).size(), 1u) << "no second read";
    }
}

TEST_F(KeyboardTest, LosingTheForegroundIsRecoveredOnceItComesBack) {
    ZORInputDevice& dev = openDevice();
    zorsim::setScanKey(0x1E, true);
    zorsim::setForeground(nullptr);
    EXPECT_EQ(dev.GainKeyBoardState(), -1);
    EXPECT_EQ(zorsim::calls(Op::GetDeviceState).back().result, DIERR_INPUTLOST);
    EXPECT_EQ(zorsim::calls(Op::Acquire).back().result, DIERR_OTHERAPPHASPRIO);
    EXPECT_EQ(dev.GainKeyBoardState(), -1);
    zorsim::setForeground(window);
    // The read still fails in this poll, since the keyboard was lost, but the acquisition now
    // succeeds and gives 0. The buffer was zeroed, so the held key 0x1E reads as up until the
    // following poll.
    EXPECT_EQ(dev.GainKeyBoardState(), 0) << "acquired again";
    EXPECT_EQ(dev.IsDown(0x1E), 0);
    EXPECT_EQ(dev.GainKeyBoardState(), 0);
    EXPECT_EQ(dev.IsDown(0x1E), 0x80) << "the next poll reads real state";
}

TEST_F(KeyboardTest, WithoutAKeyboardNothingIsCalled) {
    ZORInputDevice& dev = openDevice(false, true);
    EXPECT_EQ(dev.GainKeyBoardState(), -1);
    dev.KeyAcquire();
    dev.KeyUnAcquire();
    // With no keyboard there is nothing to set the level on, so the answer is false and no
    // platform call is made.
    EXPECT_FALSE(dev.SetKeyboardLevel(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND));
    EXPECT_TRUE(zorsim::calls().empty());
    EXPECT_TRUE(bufferIsZero(dev));
}

TEST_F(KeyboardTest, KeepsTheLastPolledStateWithoutAKeyboardUntilClear) {
    ZORInputDevice& dev = openDevice();
    zorsim::setScanKey(0x39, true);
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    ZORInputInit init = record(false, true);
    ASSERT_EQ(dev.Init(&init), 0);
    EXPECT_EQ(dev.GainKeyBoardState(), -1);
    // Neither the new Init nor the poll without a keyboard touches the buffer, unlike a failed
    // read, which zeroes it. A host that drops the keyboard sees old keys as down until it calls
    // Clear.
    EXPECT_EQ(dev.IsDown(0x39), 0x80);
    EXPECT_EQ(dev.Clear(), 0);
    EXPECT_EQ(dev.IsDown(0x39), 0);
}

TEST_F(KeyboardTest, ClearLeavesTheMouseBuffer) {
    ZORInputDevice& dev = openDevice();
    zorsim::setScanKey(0x01, true);
    zorsim::moveMouse(3, 4);
    dev.GainInputState();
    dev.Clear();
    EXPECT_TRUE(bufferIsZero(dev));
    EXPECT_EQ(dev.GetMousePos(nullptr)->x, 3);
}

struct KeysCase {
    const char* name;
    std::vector<unsigned char> keys;
    // Kept apart from the size of `keys`, so a case can list more keys than it asks about, or ask
    // about none.
    int count;
    int expected;
};

TEST_F(KeyboardTest, IsKeyDownNeedsEveryOneOfTheFirstCountKeys) {
    ZORInputDevice& dev = openDevice();
    zorsim::setScanKey(0x1D, true); // ctrl
    zorsim::setScanKey(0x2A, true); // shift
    ASSERT_EQ(dev.GainKeyBoardState(), 0);
    // Scanning stops at `count`: with {0x1D, 0x2A, 0x1E} and 2, the first two are down and the
    // third, which is up, is not considered, giving 1. A count of zero or below asks for nothing
    // and so also gives 1.
    const KeysCase cases[] = {
        {"none asked", {0x1E}, 0, 1},
        {"negative count", {0x1E}, -5, 1},
        {"one down", {0x1D}, 1, 1},
        {"both down", {0x1D, 0x2A}, 2, 1},
        {"first down only", {0x1D, 0x1E}, 2, 0},
        {"count stops before the up key", {0x1D, 0x2A, 0x1E}, 2, 1},
        {"first up", {0x1E, 0x1D}, 2, 0},
    };
    // Each case is copied, so data() yields a pointer to non-const keys.
    for (KeysCase c : cases)
        EXPECT_EQ(dev.IsKeyDown(c.keys.data(), c.count), c.expected) << c.name;
    // The count is weighed before the pointer: null with 0 keys still gives 1, while null with 3
    // gives 0.
    EXPECT_EQ(dev.IsKeyDown(nullptr, 0), 1);
    EXPECT_EQ(dev.IsKeyDown(nullptr, 3), 0) << "a null array is never read";
}

TEST_F(KeyboardTest, AcquisitionAndLevelGoStraightToTheKeyboard) {
    ZORInputDevice& dev = openDevice();
    EXPECT_FALSE(dev.SetKeyboardLevel(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))
        << "an acquired keyboard refuses a new level";
    dev.KeyUnAcquire();
    EXPECT_TRUE(dev.SetKeyboardLevel(DISCL_NONEXCLUSIVE | DISCL_BACKGROUND));
    // Exclusive and nonexclusive contradict each other, so this is refused even though the
    // keyboard is unacquired; the background level set just before stays in force.
    EXPECT_FALSE(dev.SetKeyboardLevel(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE));
    dev.KeyAcquire();
    // 0xA is nonexclusive with background, and 0x3 is exclusive with nonexclusive. The same 0xA
    // fails with DIERR_ACQUIRED at first and succeeds once Unacquire has run.
    const std::vector<Call> expected = {
        {Op::SetCooperativeLevel, Target::Keyboard, handle(window), 0xA, DIERR_ACQUIRED},
        {Op::Unacquire, Target::Keyboard, 0, 0, S_OK},
        {Op::SetCooperativeLevel, Target::Keyboard, handle(window), 0xA, S_OK},
        {Op::SetCooperativeLevel, Target::Keyboard, handle(window), 0x3, DIERR_INVALIDPARAM},
        {Op::Acquire, Target::Keyboard, 0, 0, S_OK},
    };
    EXPECT_EQ(zorsim::calls(), expected);
    zorsim::setForeground(nullptr);
    EXPECT_EQ(dev.GainKeyBoardState(), 0) << "a background keyboard keeps its input";
}

TEST_F(KeyboardTest, FailedDataFormatFailsInit) {
    ZORInputDevice dev;
    ZORInputInit init = record(true, false);
    zorsim::failNext(Op::SetDataFormat, DIERR_INVALIDPARAM, 1, Target::Keyboard);
    EXPECT_EQ(dev.Init(&init), -1);
    // Init stops at the failed format, so the cooperative level is not attempted.
    EXPECT_TRUE(zorsim::calls(Op::SetCooperativeLevel).empty());
}

} // namespace
