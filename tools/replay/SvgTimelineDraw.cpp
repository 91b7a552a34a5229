// The SVG timeline's output: the frame, the scales and the thinned-out drawing gathered
// during the replay.
#include "SvgTimeline.h"

#include "Appendf.h"
#include "SvgLayout.h"

#include <algorithm>
#include <ostream>

namespace zorreplay {

using namespace svg;

namespace {

// These class names are what the text elements below refer to. The row and scale classes anchor at
// the end, so their x is the right edge of the text; the axis class anchors in the middle, so its
// x is the centre.
const char* const kStyle =
    "<style>\n"
    "text{font-family:'DejaVu Sans',Verdana,Arial,sans-serif;font-size:12px;fill:#334155}\n"
    ".title{font-size:20px;font-weight:bold;fill:#0f172a}\n"
    ".sub{font-size:13px;fill:#475569}\n"
    ".head{font-size:13px;font-weight:bold;fill:#0f172a}\n"
    ".row{text-anchor:end}\n"
    ".scale{font-size:11px;fill:#64748b;text-anchor:end}\n"
    ".axis{font-size:11px;fill:#64748b;text-anchor:middle}\n"
    ".ev{font-size:11px;text-anchor:middle}\n"
    "</style>\n";

// 1, 2 or 5 times a power of ten: the grid step giving about eight steps over the span.
std::uint64_t niceStep(std::uint64_t span) {
    // A span of 10000 ms gives a target of 1250: 1000 falls short, so 2000 is returned and the
    // grid has five steps. The result is at least 1 even for a span of 0, which writeAxis relies
    // on, since it divides by the step and advances by it.
    const std::uint64_t target = std::max<std::uint64_t>(span / 8, 1);
    for (std::uint64_t power = 1;; power *= 10)
        for (const std::uint64_t m : {1, 2, 5})
            if (m * power >= target)
                return m * power;
}

// The decimals follow the step, not the time: a step of 2000 prints "4 s", a step of 500 prints
// "1.5 s" and a step of 20 prints "0.02 s", so the labels of one axis have the same number of
// decimals.
std::string timeLabel(std::uint64_t ms, std::uint64_t step, bool seconds) {
    std::string text;
    if (!seconds)
        appendf(text, "%llu ms", static_cast<unsigned long long>(ms));
    else
        appendf(text, "%.*f s",
                step % 1000 == 0  ? 0
                : step % 100 == 0 ? 1
                                  : 2,
                static_cast<double>(ms) / 1000.0);
    return text;
}

// A length of time in the unit that reads best: "12.5 s", "3.2 min", "2.0 h", "49.7 days".
std::string durationLabel(std::uint64_t ms) {
    struct Unit {
        double ms;
        const char* name;
    };
    constexpr Unit kUnits[] = {{86400000, "days"}, {3600000, "h"}, {60000, "min"}, {1000, "s"}};
    const double value = static_cast<double>(ms);
    std::string text;
    // The units go from the longest down, and one is taken only from twice its length: 90000 ms
    // prints "90.0 s", 120000 ms prints "2.0 min". Seconds must stay last, as they take whatever
    // is left, so that 500 ms still gives "0.5 s".
    for (const Unit& unit : kUnits)
        if (value >= 2 * unit.ms || unit.ms == 1000) {
            appendf(text, "%.1f %s", value / unit.ms, unit.name);
            break;
        }
    return text;
}

} // namespace

// Gathers the document in one string and sends it to the stream in a single write. The shapes
// collected during the polls wait in their own strings until the parts beneath them are in place.
void SvgTimeline::write(std::ostream& out) {
    std::string svg;
    appendf(svg,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
            "viewBox=\"0 0 %.0f %.0f\">\n",
            kWidth, m_height, kWidth, m_height);
    svg += kStyle;
    appendf(svg, "<rect width=\"%.0f\" height=\"%.0f\" fill=\"#fff\"/>\n", kWidth, m_height);
    // SVG paints in document order, so the order of these calls is the stacking order. The breaks
    // follow the charts so that their white bands cut through the chart lines; the bars, marks and
    // labels come later still and stay on top of the bands.
    writeHeader(svg);
    writeFrame(svg);
    writeAxis(svg);
    writeCharts(svg);
    writeBreaks(svg);
    // The bars are ended at the last poll's position and time. This and the text run have to come
    // before the shape strings are copied into the drawing, or what they add would be lost.
    for (BarRow& bar : m_bars)
        bar.finish(m_lastX, m_lastMs, m_barShapes);
    writeTextRun();
    svg += m_barShapes;
    svg += m_marks;
    svg += m_labels;
    svg += "</svg>\n";
    out.write(svg.data(), static_cast<std::streamsize>(svg.size()));
}

// The session name is free text and goes through the escaping, as a bare "&" or "<" would break
// the XML. The event count is the one gathered during the polls, so it is complete only after the
// last of them.
void SvgTimeline::writeHeader(std::string& out) const {
    out += "<text class=\"title\" x=\"16\" y=\"32\">zorreplay: ";
    appendEscaped(out, m_info.session);
    out += "</text>\n<text class=\"sub\" x=\"16\" y=\"56\">";
    appendf(out, "%llu polls over %llu ms, %llu events; precision %d, double-click time %u ms",
            static_cast<unsigned long long>(m_summary.polls),
            static_cast<unsigned long long>(m_summary.lastElapsed - m_summary.firstElapsed),
            static_cast<unsigned long long>(m_events), m_info.precision, m_info.doubleClickTime);
    out += "</text>\n";
    writeLegend(out);
}

// A row of the marks with their meaning.
void SvgTimeline::writeLegend(std::string& out) const {
    const char* grey = "#334155";
    const double y = 74;
    double x = kPlotLeft;
    // Writes the meaning 12 to the right of the mark just drawn, then moves x on by the given
    // width, ready for the next mark. The widths are set by hand: a longer wording needs a larger
    // one, or the next mark lands on it.
    const auto text = [&](const char* meaning, double width) {
        appendf(out, "<text x=\"%.1f\" y=\"%.1f\">%s</text>\n", x + 12, y + 4, meaning);
        x += width;
    };
    appendDot(out, x, y, 5, grey, grey);
    text("button down", 120);
    appendDot(out, x, y, 5, "#fff", grey);
    text("button up", 105);
    appendDot(out, x, y, 5, "#fff", grey);
    appendRing(out, x, y);
    text("double click (dbl)", 160);
    appendDiamond(out, x, y, "#9333ea");
    text("drag dx,dy", 110);
    appendTriangle(out, x, y, true, "#ea580c");
    text("wheel", 80);
    appendDot(out, x, y, 3, "#475569", nullptr);
    text("move", 80);
    double noteY = y + 4;
    // The key marks are explained only when the keys' lane is drawn. They take up the room to the
    // right, so the closing note then returns to the plot's left edge and drops from y 78 to y 91.
    if (m_laneCount > kKeys) {
        appendSquare(out, x, y, "#0891b2", "#0891b2");
        text("key down (+a), repeat (*a)", 195);
        appendSquare(out, x, y, "#fff", "#0891b2");
        text("key up (-a)", 100);
        x = kPlotLeft; // the note goes under the marks
        noteY = y + 17;
    }
    appendf(out,
            "<text class=\"sub\" x=\"%.1f\" y=\"%.1f\" style=\"font-size:11px\">"
            "bars: held down; hover a mark for its events</text>\n",
            x, noteY);
}

void SvgTimeline::writeFrame(std::string& out) const {
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows[i];
        // The event lanes are the last rows: with 10 rows and 4 lanes, rows 6 to 9. Adding to the
        // index, rather than subtracting from the size, keeps the unsigned arithmetic from
        // wrapping.
        const bool lane = i + static_cast<std::size_t>(m_laneCount) >= m_rows.size();
        const double height = lane ? kLaneHeight : kRowHeight;
        // Shades every other row, starting 190 left of the plot so that the band also lies behind
        // the row's label.
        if (i % 2 == 0)
            appendf(out,
                    "<rect x=\"%.0f\" y=\"%.1f\" width=\"%.0f\" height=\"%.0f\" "
                    "fill=\"#f1f5f9\"/>\n",
                    kPlotLeft - 190, row.top, kPlotRight - kPlotLeft + 190, height);
        appendf(out, "<text class=\"row\" x=\"%.0f\" y=\"%.1f\">", kPlotLeft - 12,
                row.top + (lane ? 26 : 15));
        appendEscaped(out, row.label);
        out += "</text>\n";
    }
    for (const auto& [y, text] : m_headings) {
        appendf(out, "<text class=\"head\" x=\"16\" y=\"%.1f\">", y);
        appendEscaped(out, text);
        out += "</text>\n";
    }
}

// Grid lines at a round step of the time drawn to scale, in each stretch between breaks.
void SvgTimeline::writeAxis(std::string& out) const {
    const std::uint64_t span = m_summary.lastElapsed - m_summary.firstElapsed;
    // The step comes from the time drawn to scale, so a long break does not coarsen the grid. The
    // choice of seconds looks at the whole span too, because the labels show real time with the
    // breaks counted in.
    const std::uint64_t step = niceStep(m_time.drawnSpan());
    const bool seconds = step >= 1000 || span >= 10000;
    std::string grid;
    double lastLabel = -1e9;
    std::uint64_t from = 0;
    std::vector<Gap> stretches = m_time.breaks();
    // An empty gap at the end of the session lets the loop treat the stretch after the last break
    // like the others. The vector is a local copy, so the time scale does not get this extra gap.
    stretches.push_back({span, 0});
    for (const Gap& next : stretches) {
        // Rounds up to the first multiple of the step in this stretch: from 1234 with a step of
        // 500 the lines start at 1500. Grid lines therefore stay on round times after a break.
        for (std::uint64_t ms = (from + step - 1) / step * step; ms <= next.start; ms += step) {
            const double x = m_time.x(ms);
            appendf(grid, "M%.1f %.1fV%.1f", x, m_plotTop, m_axisY);
            // The grid line is kept, but a label less than 64 from the previous one is left out.
            // The last position carries over from stretch to stretch, so labels on both sides of a
            // break do not collide either.
            if (x - lastLabel < 64)
                continue;
            lastLabel = x;
            appendf(out, "<text class=\"axis\" x=\"%.1f\" y=\"%.1f\">%s</text>\n", x, m_axisY + 20,
                    timeLabel(ms, step, seconds).c_str());
        }
        from = next.start + next.length;
    }
    out += "<path d=\"" + grid + "\" stroke=\"#cbd5e1\" stroke-dasharray=\"3 3\"/>\n";
    appendf(out, "<path d=\"M%.0f %.1fH%.0f\" stroke=\"#64748b\"/>\n", kPlotLeft, m_axisY,
            kPlotRight);
    out += "<path d=\"" + m_pollTicks + "\" stroke=\"#94a3b8\"/>\n";
    appendf(out,
            "<text class=\"scale\" x=\"%.0f\" y=\"%.1f\">time since the first poll; ticks "
            "below the axis: polls</text>\n",
            kPlotRight, m_axisY + 38);
}

// Each break: a white band with two slanted strokes across the plot, and the time it leaves
// out under the axis.
void SvgTimeline::writeBreaks(std::string& out) const {
    for (const Gap& gap : m_time.breaks()) {
        // The middle of the break: the 8 wide band reaches 4 to each side of it. Both strokes
        // start 5 below the axis and rise by 10, so they straddle it, and the label sits 12 lower
        // than the time labels.
        const double x = m_time.x(gap.start) + TimeScale::kBreakWidth / 2;
        appendf(out,
                "<g class=\"break\"><title>%llu ms left out</title>"
                "<rect x=\"%.1f\" y=\"%.1f\" width=\"8\" height=\"%.1f\" fill=\"#fff\"/>"
                "<path d=\"M%.1f %.1fl4 -10M%.1f %.1fl4 -10\" stroke=\"#64748b\"/>"
                "<text class=\"axis\" x=\"%.1f\" y=\"%.1f\">+%s</text></g>\n",
                static_cast<unsigned long long>(gap.length), x - 4, m_plotTop, m_axisY - m_plotTop,
                x - 6, m_axisY + 5, x - 1, m_axisY + 5, x, m_axisY + 32,
                durationLabel(gap.length).c_str());
    }
}

void SvgTimeline::writeCharts(std::string& out) {
    for (Chart& chart : m_charts) {
        appendf(out,
                "<rect x=\"%.0f\" y=\"%.1f\" width=\"%.0f\" height=\"%.0f\" fill=\"#f8fafc\" "
                "stroke=\"#e2e8f0\"/>\n",
                kPlotLeft, chart.top, kPlotRight - kPlotLeft, kChartHeight);
        appendf(out, "<text class=\"head\" x=\"16\" y=\"%.1f\" style=\"fill:%s\">%s</text>\n",
                chart.top + kChartHeight / 2 + 4, chart.colour, chart.name);
        appendf(out, "<text class=\"scale\" x=\"%.0f\" y=\"%.1f\">%d</text>\n", kPlotLeft - 8,
                chart.y(chart.max) + 4, static_cast<int>(chart.max));
        // With a single value throughout, both scale labels would be printed on the same spot, so
        // only the maximum is written.
        if (chart.max != chart.min)
            appendf(out, "<text class=\"scale\" x=\"%.0f\" y=\"%.1f\">%d</text>\n", kPlotLeft - 8,
                    chart.y(chart.min) + 4, static_cast<int>(chart.min));
        const std::string data = chart.path.finish(m_lastX);
        // A chart without path data keeps its frame, name and scale but gets no path element.
        if (!data.empty())
            out.append("<path d=\"")
                .append(data)
                .append("\" fill=\"none\" stroke=\"")
                .append(chart.colour)
                .append("\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n");
    }
}

} // namespace zorreplay
