/*
 * Appends SVG fragments to strings: escaped text, small marks, stepped lines and bars. StepPath
 * and BarRow hold back the newest column or bar until a later call shows that it can grow no
 * further. Both therefore expect x never to go back, and both need finish() to bring out the last
 * piece.
 */
#include "SvgParts.h"

#include "Appendf.h"

#include <algorithm>
#include <cmath>

namespace zorreplay {

void appendEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

void appendDot(std::string& out, double x, double y, double radius, const char* fill,
               const char* stroke) {
    appendf(out, "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"%.1f\" fill=\"%s\"", x, y, radius, fill);
    if (stroke)
        appendf(out, " stroke=\"%s\" stroke-width=\"2\"", stroke);
    out += "/>";
}

void appendRing(std::string& out, double x, double y) {
    appendf(out,
            "<circle cx=\"%.1f\" cy=\"%.1f\" r=\"9.5\" fill=\"none\" stroke=\"#f59e0b\" "
            "stroke-width=\"2.5\"/>",
            x, y);
}

void appendDiamond(std::string& out, double x, double y, const char* fill) {
    // The path starts at the top corner, 6 above the centre, and the relative moves go round from
    // there.
    appendf(out, "<path d=\"M%.1f %.1fl6 6-6 6-6-6z\" fill=\"%s\"/>", x, y - 6, fill);
}

void appendTriangle(std::string& out, double x, double y, bool up, const char* fill) {
    appendf(out,
            up ? "<path d=\"M%.1f %.1fl6 11h-12z\" fill=\"%s\"/>"
               : "<path d=\"M%.1f %.1fl6-11h-12z\" fill=\"%s\"/>",
            x, up ? y - 6 : y + 6, fill);
}

void appendSquare(std::string& out, double x, double y, const char* fill, const char* stroke) {
    appendf(out, "<rect x=\"%.1f\" y=\"%.1f\" width=\"10\" height=\"10\" fill=\"%s\"", x - 5, y - 5,
            fill);
    if (stroke)
        appendf(out, " stroke=\"%s\" stroke-width=\"1.5\"", stroke);
    out += "/>";
}

// Points with the same whole x fold into one column: 300.2 and 300.9 both count as 300, and only
// the first, lowest, highest and last values are kept.
void StepPath::add(double x, double y) {
    const long column = std::lround(std::floor(x));
    if (m_open && column == m_column) {
        m_min = std::min(m_min, y);
        m_max = std::max(m_max, y);
        m_last = y;
        return;
    }
    flush();
    m_open = true;
    m_column = column;
    m_x = x;
    m_first = m_min = m_max = m_last = y;
}

void StepPath::flush() {
    if (!m_open)
        return;
    if (m_data.empty()) {
        appendf(m_data, "M%.1f %.1f", m_x, m_first);
        m_drawn = m_first;
    } else {
        appendf(m_data, "H%.1f", m_x);
    }
    // Going first, min, max, last covers the column's whole range and leaves the path at the value
    // to hold. From 10, a column at x 20 with first and max 30, min 5 and last 12 gives
    // H20.0V30.0V5.0V30.0V12.0.
    for (const double y : {m_first, m_min, m_max, m_last}) {
        if (y != m_drawn)
            appendf(m_data, "V%.1f", y);
        m_drawn = y;
    }
}

std::string StepPath::finish(double xEnd) {
    flush();
    m_open = false;
    if (!m_data.empty())
        appendf(m_data, "H%.1f", xEnd);
    return m_data;
}

void BarRow::set(bool down, double x, std::uint64_t ms, std::string& out) {
    if (down == m_down)
        return;
    m_down = down;
    if (down) {
        m_openX = x;
        m_openMs = ms;
        return;
    }
    // A bar that ended at 100.0 and a press from 100.8 to 103.0 become one bar up to 103.0; its
    // title then spans the short release as well.
    if (m_pending && m_openX <= m_endX + 1.0) {
        m_endX = x;
        m_endMs = ms;
        return;
    }
    if (m_pending)
        write(out);
    m_pending = true;
    m_startX = m_openX;
    m_startMs = m_openMs;
    m_endX = x;
    m_endMs = ms;
}

// Closing an open bar only makes it pending, so the write has to come after set(). For a key
// already up, set() does nothing and the earlier pending bar is written.
void BarRow::finish(double x, std::uint64_t ms, std::string& out) {
    set(false, x, ms, out);
    if (m_pending)
        write(out);
    m_pending = false;
}

void BarRow::write(std::string& out) const {
    // At least two pixels, so that a very short press stays visible.
    const double width = std::max(m_endX - m_startX, 2.0);
    appendf(out, "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" rx=\"3\" fill=\"%s\">",
            m_startX, m_top, width, m_height, m_colour);
    out += "<title>";
    appendEscaped(out, m_name);
    appendf(out, " down %llu to %llu ms</title></rect>\n",
            static_cast<unsigned long long>(m_startMs), static_cast<unsigned long long>(m_endMs));
}

} // namespace zorreplay
