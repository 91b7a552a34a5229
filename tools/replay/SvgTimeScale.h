// The timeline's time axis: milliseconds since the first poll to x, with long idle gaps and
// jumps of the tick count drawn as narrow breaks, so that they do not squeeze the rest of the
// session into a few pixel columns.
#pragma once

#include <cstdint>
#include <vector>

namespace zorreplay {

// A stretch between two consecutive polls, in milliseconds since the first poll.
struct Gap {
    std::uint64_t start;
    std::uint64_t length;
};

// Keeps the few longest gaps of a walk, for the time scale to choose its breaks from.
class LongestGaps {
public:
    static constexpr std::size_t kKept = 8;
    void add(Gap gap);
    const std::vector<Gap>& gaps() const { return m_gaps; }

private:
    std::vector<Gap> m_gaps; // longest first
};

class TimeScale {
public:
    static constexpr std::uint64_t kMinBreakMs = 1000;
    static constexpr double kBreakWidth = 24; // pixels a break takes

    // Draws `span` ms between x = left and x = right. Of `gaps`, each that lies within the
    // span, is at least kMinBreakMs long and at least a quarter as long as the rest of the
    // span still drawn to scale becomes a break; a gap outside the span is none.
    TimeScale(std::uint64_t span, const std::vector<Gap>& gaps, double left, double right);

    double x(std::uint64_t ms) const;
    // The breaks, in time order.
    const std::vector<Gap>& breaks() const { return m_breaks; }
    // The milliseconds drawn to scale: the span without its breaks.
    std::uint64_t drawnSpan() const { return m_drawn; }

private:
    std::vector<Gap> m_breaks;
    std::uint64_t m_drawn;
    double m_left;
    double m_scale; // pixels per millisecond
};

} // namespace zorreplay
