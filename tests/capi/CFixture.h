// Test support for the C interface on the simulated platform: a fixture whose handle is
// destroyed before the interfaces are audited, and a poll that takes every event.
#pragma once

#include "SimFixture.h"

#include <ZORDll/zordll.h>

#include <vector>

// The event as a sink receives it.
inline Event plain(const ZORDllEvent& event) {
    return {event.code, event.value, event.modifiers};
}

inline std::vector<Event> plain(const std::vector<ZORDllEvent>& events) {
    std::vector<Event> out;
    for (const ZORDllEvent& event : events)
        out.push_back(plain(event));
    return out;
}

// Every event a C handle has waiting, taken `chunk` at a time; the results must say so.
inline std::vector<ZORDllEvent> takeAll(ZORDllInput* input, int32_t result,
                                        std::vector<ZORDllEvent> events, uint32_t chunk = 16) {
    std::vector<ZORDllEvent> part(chunk);
    while (result == ZORDLL_MORE_EVENTS) {
        uint32_t written = 0;
        result = zordll_input_events(input, part.data(), ZORDLL_EVENT_SIZE, chunk, &written);
        events.insert(events.end(), part.begin(), part.begin() + written);
    }
    EXPECT_EQ(result, ZORDLL_OK) << zordll_result_message(result);
    return events;
}

// One poll of a C handle and all its events.
inline std::vector<ZORDllEvent> pollAll(ZORDllInput* input, uint32_t chunk = 16) {
    std::vector<ZORDllEvent> events(chunk);
    uint32_t written = 0;
    const int32_t result =
        zordll_input_poll(input, events.data(), ZORDLL_EVENT_SIZE, chunk, &written);
    events.resize(written);
    return takeAll(input, result, events, chunk);
}

inline ZORDllInputInfo inputInfo(HWND window, bool keyboard = true, bool mouse = true) {
    ZORDllInputInfo info = {};
    info.size = sizeof info;
    info.window = window;
    info.instance = zorsim::instance();
    info.keyboard = keyboard;
    info.mouse = mouse;
    return info;
}

// The simulated desktop of SimTest, with a C handle that is destroyed before the interfaces
// are audited.
class CApiTest : public SimTest {
protected:
    // The window procedure the simulation's messages go to, as a host's would, forwarding
    // them to the fixture's handle while it has one.
    void SetUp() override {
        SimTest::SetUp();
        zorsim::setWindowProcedure([this](HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
            if (input)
                zordll_input_window_message(input, w, msg, wParam, lParam);
        });
    }

    void TearDown() override {
        ZORDllInput* const destroyed = input;
        input = nullptr; // its window procedure forwards nothing more
        EXPECT_EQ(zordll_input_destroy(destroyed), ZORDLL_OK);
        zorsim::setWindowProcedure(nullptr);
        SimTest::TearDown();
    }

    // A handle for the fixture's window, the call log cleared.
    ZORDllInput* openInput(bool keyboard = true, bool mouse = true, int32_t precision = 0) {
        ZORDllInputInfo info = inputInfo(window, keyboard, mouse);
        info.mousePrecision = precision;
        EXPECT_EQ(zordll_input_create(&info, &input), ZORDLL_OK);
        zorsim::clearCalls();
        return input;
    }

    ZORDllInput* input = nullptr;
};
