// What a first walk through a session learns for the timeline's scales and rows.
#pragma once

#include "SessionState.h"
#include "SvgTimeScale.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

namespace zorreplay {

struct SessionSummary {
    std::uint64_t polls = 0;
    std::uint64_t firstElapsed = 0; // of the first and the last poll
    std::uint64_t lastElapsed = 0;
    std::int32_t minX = 0, maxX = 0, minY = 0, maxY = 0; // the cursor at the polls
    std::bitset<256> vkDown;                      // virtual keys down (bit 0x80) at some poll
    std::bitset<256> scanDown;                    // scan codes down at some poll
    std::vector<std::uint8_t> vkOrder, scanOrder; // the same, in the order first seen
    LongestGaps gaps;                             // between polls, from the first poll on
    bool keyEvents = false;                       // key events or characters before a poll
};

class SummaryCollector final : public SessionVisitor {
public:
    void poll(const SessionState& input, std::uint64_t line) override;
    const SessionSummary& summary() const { return m_summary; }

private:
    SessionSummary m_summary;
    std::array<std::uint8_t, 256> m_lastVk{}; // at the previous poll
};

} // namespace zorreplay
