// Test support: a fresh simulated desktop per test, a recording sink, and an audit of the
// interfaces at the end of every test.
#pragma once

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>
#include <ZORDll/sim/ZORSim.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace zorsim {
inline std::ostream& operator<<(std::ostream& os, const Call& c) {
    return os << toString(c.op) << "(" << toString(c.target) << ", " << c.arg1 << ", " << c.arg2
              << ") = " << c.result;
}
} // namespace zorsim

struct Event {
    unsigned int code;
    int value;
    unsigned int modifiers;
    bool operator==(const Event& o) const {
        return code == o.code && value == o.value && modifiers == o.modifiers;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
    return os << "{" << e.code << ", " << e.value << ", 0x" << std::hex << e.modifiers << std::dec
              << "}";
}

// Client coordinates as a mouse message's lParam carries them.
constexpr LPARAM client(int x, int y) {
    return static_cast<LPARAM>((static_cast<unsigned>(y) & 0xFFFF) << 16 |
                               (static_cast<unsigned>(x) & 0xFFFF));
}
// The packed position of an event, worked out on signed values: (y mod 2^16) * 2^16 +
// (x mod 2^16).
inline int P(int x, int y) {
    const long long bits = (y & 0xFFFFLL) * 65536 + (x & 0xFFFF);
    return static_cast<int>(bits >= 0x80000000LL ? bits - 0x100000000LL : bits);
}

// Keeps every event; room is reserved up front so that delivery allocates nothing.
class RecordingSink : public ZORInputSink {
public:
    RecordingSink() { events.reserve(4096); }
    void OnInputMessage(unsigned int code, int value, unsigned int modifiers) override {
        events.push_back({code, value, modifiers});
    }
    // The events received since the last call.
    std::vector<Event> take() {
        std::vector<Event> out(events);
        events.clear();
        return out;
    }
    std::vector<Event> events;
};

class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        zorsim::reset();
        window = zorsim::createWindow();
        zorsim::setTickCount(startTick());
    }

    // Every test starts at the same tick, far from 0; reset() has left no release in the
    // module's clocks.
    static DWORD startTick() { return 100000000; }

    // Every interface a test's devices took is released, and none twice.
    void TearDown() override {
        device.reset();
        EXPECT_EQ(zorsim::liveInterfaces(), 0) << "interfaces leaked";
        EXPECT_EQ(zorsim::auditFaults(), 0) << "calls on released interfaces";
    }

    ZORInputInit record(bool keyboard, bool mouse) {
        ZORInputInit init;
        init.hWnd = window;
        init.hInstance = zorsim::instance();
        init.bKeyboard = keyboard ? 1 : 0;
        init.bMouse = mouse ? 1 : 0;
        init.pSink = &sink;
        init.pKBManager = &keys;
        return init;
    }

    // A device initialised with the keyboard and the mouse, reporting to `events` (the
    // fixture's sink unless given), the call log cleared.
    ZORInputDevice& openDevice(bool keyboard = true, bool mouse = true,
                               ZORInputSink* events = nullptr) {
        device = std::make_unique<ZORInputDevice>();
        ZORInputInit init = record(keyboard, mouse);
        if (events)
            init.pSink = events;
        EXPECT_EQ(device->Init(&init), 0);
        zorsim::clearCalls();
        return *device;
    }

    HWND window = nullptr;
    RecordingSink sink;
    CKBManager keys;
    std::unique_ptr<ZORInputDevice> device;
};

inline std::uintptr_t handle(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}
