// What the keyboard and mouse buffers hold after a read: exactly the device's state when the
// read succeeds, whatever the previous poll left there, and all zeros when it fails (for
// GainMouseState: MouseTest.FailedReadAfterAGoodOneGivesZeroAxesAndButtonsUp).
#include "SimFixture.h"

#include <array>
#include <cstring>

namespace {

using zorsim::Op;
using zorsim::Target;

using KeyBytes = std::array<unsigned char, 256>;

// Drives a ZORInputDevice on the simulated platform and looks at what its reads leave behind. The
// keyboard tests set all 256 scan codes with pressKeys, read, and compare a copy of the device's
// key bytes with the array pressKeys returned or with zeros. The mouse test looks at the events in
// the sink and at the wheel axis. In each test a good read comes before the one that matters, so
// leftovers would show.
class ReadBufferTest : public SimTest {};

// Holds down the scan codes for which `down` is true, releases the others.
KeyBytes pressKeys(bool (*down)(int)) {
    KeyBytes bytes{};
    for (int code = 0; code < 256; ++code) {
        zorsim::setScanKey(static_cast<BYTE>(code), down(code));
        bytes[code] = down(code) ? 0x80 : 0;
    }
    return bytes;
}

KeyBytes buffer(const ZORInputDevice& dev) {
    KeyBytes bytes;
    std::memcpy(bytes.data(), dev.GetKeyStatePtr(), bytes.size());
    return bytes;
}

bool allKeys(int) {
    return true;
}

TEST_F(ReadBufferTest, EverySuccessfulKeyboardReadReplacesTheWholeBuffer) {
    // Neighbouring patterns differ, so stale bytes are caught: poll 2 must clear the 128 even
    // codes that poll 1 set.
    bool (*const patterns[])(int) = {
        allKeys,
        [](int code) { return code % 2 == 1; },
        [](int code) { return code == 0 || code == 255; },
        [](int) { return false; },
        allKeys,
    };
    ZORInputDevice& dev = openDevice();
    int poll = 0;
    for (bool (*const pattern)(int) : patterns) {
        SCOPED_TRACE(testing::Message() << "poll " << ++poll);
        const KeyBytes expected = pressKeys(pattern);
        ASSERT_EQ(dev.GainKeyBoardState(), 0);
        EXPECT_EQ(buffer(dev), expected);
    }
}

TEST_F(ReadBufferTest, AFailedKeyboardReadLeavesAllZerosAfterKeysWereDown) {
    ZORInputDevice& dev = openDevice();
    for (HRESULT failure : {DIERR_INPUTLOST, DIERR_NOTACQUIRED, E_FAIL}) {
        SCOPED_TRACE(testing::Message() << "read " << std::hex << failure);
        pressKeys(allKeys);
        ASSERT_EQ(dev.GainKeyBoardState(), 0);
        // Proves the buffer is not already zero, so the zeros below can only come from the failed
        // read.
        ASSERT_EQ(dev.IsDown(0x1E), 0x80);
        // The failure must be used up by this read, as the next round begins with one that has to
        // succeed.
        zorsim::failNext(Op::GetDeviceState, failure, 1, Target::Keyboard);
        dev.GainKeyBoardState();
        EXPECT_EQ(buffer(dev), KeyBytes{});
    }
}

TEST_F(ReadBufferTest, DealMouseSendsNoStaleWheelAfterAFailedRead) {
    ZORInputDevice& dev = openDevice();
    zorsim::setCursorPos(100, 200);
    dev.DealMouse();
    // Drops the events of the first poll, so the next take can be compared whole.
    sink.take();
    zorsim::turnWheel(-240);
    dev.DealMouse();
    const std::vector<Event> wheel = {{IM_WHEEL, -240, 0}};
    ASSERT_EQ(sink.take(), wheel);
    zorsim::failNext(Op::GetDeviceState, DIERR_INPUTLOST, 1, Target::Mouse);
    dev.DealMouse();
    EXPECT_TRUE(sink.take().empty()) << "the wheel of the previous read is not sent again";
    EXPECT_EQ(dev.GetMousePos(nullptr)->z, 0);
}

} // namespace
