/*
 * Picks the idle gaps to leave out and maps times to x around them. LongestGaps limits the
 * candidates during the first walk; TimeScale fixes its breaks and its scale once, on
 * construction.
 */
#include "SvgTimeScale.h"

#include <algorithm>

namespace zorreplay {

void LongestGaps::add(Gap gap) {
    if (m_gaps.size() == kKept && gap.length <= m_gaps.back().length)
        return;
    const auto at = std::find_if(m_gaps.begin(), m_gaps.end(),
                                 [&](const Gap& kept) { return kept.length < gap.length; });
    m_gaps.insert(at, gap);
    if (m_gaps.size() > kKept)
        m_gaps.pop_back();
}

TimeScale::TimeScale(std::uint64_t span, const std::vector<Gap>& gaps, double left, double right)
    : m_drawn(span), m_left(left) {
    std::vector<Gap> longestFirst = gaps;
    std::sort(longestFirst.begin(), longestFirst.end(),
              [](const Gap& a, const Gap& b) { return a.length > b.length; });
    // Longest first, as each break shrinks the rest that later gaps are measured against: of 10000
    // ms a gap of 6000 leaves 4000, and only then is one of 1000 long enough.
    for (const Gap& gap : longestFirst) {
        // Comparing with span - start keeps start + length from wrapping around.
        const bool inSpan = gap.start <= span && gap.length <= span - gap.start;
        if (!inSpan || gap.length < kMinBreakMs || gap.length > m_drawn ||
            gap.length * 4 < m_drawn - gap.length)
            continue;
        m_breaks.push_back(gap);
        m_drawn -= gap.length;
    }
    std::sort(m_breaks.begin(), m_breaks.end(),
              [](const Gap& a, const Gap& b) { return a.start < b.start; });
    const double width = right - left - kBreakWidth * static_cast<double>(m_breaks.size());
    m_scale = width / static_cast<double>(std::max<std::uint64_t>(m_drawn, 1));
}

double TimeScale::x(std::uint64_t ms) const {
    std::uint64_t skipped = 0;
    double breaks = 0;
    for (const Gap& gap : m_breaks) {
        // A gap's start maps to the left edge of its break, its end to the right edge.
        if (ms < gap.start + gap.length)
            break;
        skipped += gap.length;
        breaks += kBreakWidth;
    }
    return m_left + static_cast<double>(ms - skipped) * m_scale + breaks;
}

} // namespace zorreplay
