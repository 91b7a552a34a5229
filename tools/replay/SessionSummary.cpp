/*
 * Gathers, in one pass over the polls, what the timeline needs before it can be laid out: the
 * cursor's range, the idle gaps and the keys that get rows. The polls must come in session order,
 * as each is compared with what the previous one left.
 */
#include "SessionSummary.h"

#include <algorithm>

namespace zorreplay {

namespace {

void note(std::bitset<256>& seen, std::vector<std::uint8_t>& order, std::size_t code, bool down) {
    if (!down || seen[code])
        return;
    seen.set(code);
    order.push_back(static_cast<std::uint8_t>(code));
}

} // namespace

void SummaryCollector::poll(const SessionState& input, std::uint64_t) {
    SessionSummary& s = m_summary;
    if (s.polls++ == 0) {
        // The time before the first poll is no gap: the timeline starts at the first poll.
        s.firstElapsed = s.lastElapsed = input.elapsed;
        s.minX = s.maxX = input.x;
        s.minY = s.maxY = input.y;
    }
    if (input.elapsed != s.lastElapsed)
        s.gaps.add({s.lastElapsed - s.firstElapsed, input.elapsed - s.lastElapsed});
    s.lastElapsed = input.elapsed;
    s.minX = std::min(s.minX, input.x);
    s.maxX = std::max(s.maxX, input.x);
    s.minY = std::min(s.minY, input.y);
    s.maxY = std::max(s.maxY, input.y);
    // The first poll is compared with all zeros, so keys already down at the start are found too.
    forEachDifference(input.vk, m_lastVk, [&](std::size_t code) {
        note(s.vkDown, s.vkOrder, code, (input.vk[code] & 0x80) != 0);
    });
    // Scans the 256 codes only when one is down that no earlier poll had.
    if ((input.scan & ~s.scanDown).any())
        for (std::size_t code = 0; code < input.scan.size(); ++code)
            note(s.scanDown, s.scanOrder, code, input.scan[code]);
    s.keyEvents = s.keyEvents || input.keyEvents != 0;
    m_lastVk = input.vk;
}

} // namespace zorreplay
