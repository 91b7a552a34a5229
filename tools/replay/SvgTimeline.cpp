/*
 * Draws the timeline in two stages. The constructor fixes the rows, lanes and time scale from the
 * summary of an earlier walk, so that summary must describe the same session that is then
 * replayed. After that, onPoll turns each poll into an x position and appends to separate strings
 * for bars, marks, labels and ticks. Marks and ticks are limited to one per pixel column, which
 * bounds the drawing's size, while typed text is gathered into runs that are written once they
 * end.
 */
#include "SvgTimeline.h"

#include "Appendf.h"
#include "EventFormat.h"
#include "KeyNames.h"
#include "SvgLayout.h"

#include <algorithm>
#include <cmath>

namespace zorreplay {

using namespace svg;

namespace {

// The mouse buttons take the colours of their event lanes, so that a bar and its events match by
// eye. The modifiers, generic (0x10 to 0x12) or left and right (0xA0 to 0xA5), share the colour of
// the keys lane.
const char* vkColour(std::uint8_t vk) {
    switch (vk) {
    case 0x01:
        return "#2563eb";
    case 0x02:
        return "#dc2626";
    case 0x04:
        return "#16a34a";
    default:
        return (vk >= 0x10 && vk <= 0x12) || (vk >= 0xA0 && vk <= 0xA5) ? "#0891b2" : "#64748b";
    }
}

// The bar rows' virtual keys: the buttons and modifiers the module reads, then the others in
// the order the session first holds them.
std::vector<std::uint8_t> vkOrder(const SessionSummary& summary) {
    const std::uint8_t first[] = {0x01, 0x02, 0x04, 0x10, 0x11, 0x12};
    std::vector<std::uint8_t> order;
    for (const std::uint8_t vk : first)
        if (summary.vkDown[vk])
            order.push_back(vk);
    // Skips the codes handled above, so that none gets two rows: keys first seen as 0x41, 0x10,
    // 0x01 come out as 0x01, 0x10, 0x41.
    for (const std::uint8_t vk : summary.vkOrder)
        if (std::find(std::begin(first), std::end(first), vk) == std::end(first))
            order.push_back(vk);
    return order;
}

// A null name leaves the bare code, such as "0x41".
std::string codeLabel(const char* name, std::uint8_t code) {
    std::string label = name ? name : "";
    appendf(label, name ? "  0x%02X" : "0x%02X", static_cast<unsigned int>(code));
    return label;
}

// A code without a case falls into the move lane, where its value is labelled as a position; a
// message with another kind of value needs its own case.
int laneOf(unsigned int code) {
    switch (code) {
    case IM_LBUTTONDOWN:
    case IM_LBUTTONUP:
    case IM_LBUTTONDBLCLK:
        return kLeft;
    case IM_RBUTTONDOWN:
    case IM_RBUTTONUP:
    case IM_RBUTTONDBLCLK:
        return kRight;
    case IM_MBUTTONDOWN:
    case IM_MBUTTONUP:
        return kMiddle;
    case IM_DRAGX:
    case IM_DRAGY:
        return kDrag;
    case IM_WHEEL:
        return kWheel;
    case IM_KEYDOWN:
    case IM_KEYUP:
    case IM_KEYREPEAT:
        return kKeys;
    case IM_CHAR:
        return kText;
    default:
        return kMove;
    }
}

// "+a", "-a", "*a": a key pressed, released or repeated, by its scan code's name.
void appendKeyMark(std::string& out, const SinkEvent& event) {
    out += event.code == IM_KEYDOWN ? '+' : event.code == IM_KEYUP ? '-' : '*';
    // Only the low byte of the value is the scan code.
    const auto scan = static_cast<std::uint8_t>(event.value & 0xFF);
    if (const char* name = scanCodeName(scan))
        out += name;
    else
        appendf(out, "0x%02X", static_cast<unsigned int>(scan));
}

// The characters of UTF-8 text: the bytes that start one.
double utf8Length(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx and are not counted, so a two-byte character
    // counts once.
    return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void appendSigned(std::string& out, int value) {
    // Zero is printed apart because "%+d" would give "+0".
    appendf(out, value == 0 ? "%d" : "%+d", value);
}

// A button lane's label: "down", "up", "up+dbl".
std::string buttonLabel(bool down, bool up, bool doubleClick) {
    std::string text = down ? "down" : up ? "up" : "";
    if (doubleClick)
        text += text.empty() ? "dbl" : "+dbl";
    return text;
}

} // namespace

// Larger values are drawn higher. With a range of 0 to 100, the value 25 has a share of 0.75 and
// lies 5 + 0.75 * 48 = 41 below the top. A flat range goes to the middle, which also avoids
// dividing by zero. The subtractions are made in double because the difference of two 32-bit
// values may not fit in 32 bits.
double SvgTimeline::Chart::y(std::int32_t value) const {
    if (max == min)
        return top + kChartHeight / 2;
    const double share = (static_cast<double>(max) - value) / (static_cast<double>(max) - min);
    return top + 5 + share * (kChartHeight - 10);
}

// Merges the events one poll gives a lane into a single mark. Names, keys, text and flags add up,
// while for the modifiers and the numeric values the last event wins.
void SvgTimeline::Group::add(const SinkEvent& event, int lane) {
    const char* name = eventName(event.code);
    names.append(names.empty() ? "" : ", ").append(name ? name : "?");
    any = true;
    modifiers = event.modifiers;
    if (lane == kKeys) {
        keys.append(keys.empty() ? "" : " ");
        appendKeyMark(keys, event);
        // One press or repeat is enough to fill the mark, even if another key is released in the
        // same poll.
        down |= event.code != IM_KEYUP;
        return;
    }
    if (lane == kText)
        return appendUtf8(text, static_cast<std::uint32_t>(event.value));
    if (event.code == IM_DRAGX)
        dx = event.value;
    else if (event.code == IM_DRAGY)
        dy = event.value;
    else if (event.code == IM_WHEEL)
        wheel = event.value;
    else
        value = event.value;
    // Relies on the three button lanes coming first in LaneIndex.
    if (lane > kMiddle)
        return;
    down |= event.code == IM_LBUTTONDOWN || event.code == IM_RBUTTONDOWN ||
            event.code == IM_MBUTTONDOWN;
    up |= event.code == IM_LBUTTONUP || event.code == IM_RBUTTONUP || event.code == IM_MBUTTONUP;
    doubleClick |= event.code == IM_LBUTTONDBLCLK || event.code == IM_RBUTTONDBLCLK;
}

// The keys and text lanes are the last two in LaneIndex, so using kKeys as the lane count leaves
// out just these.
SvgTimeline::SvgTimeline(const SessionSummary& summary, TimelineInfo info)
    : m_summary(summary), m_info(std::move(info)),
      m_charts{Chart{"cursor x", "#0369a1", 0, summary.minX, summary.maxX, {}},
               Chart{"cursor y", "#be185d", 0, summary.minY, summary.maxY, {}}},
      m_lanes{EventLane{kLeft, "left button", "#2563eb"},
              EventLane{kRight, "right button", "#dc2626"},
              EventLane{kMiddle, "middle button", "#16a34a"},
              EventLane{kDrag, "drag", "#9333ea"},
              EventLane{kWheel, "wheel", "#ea580c"},
              EventLane{kMove, "move", "#475569"},
              EventLane{kKeys, "keys", "#0891b2"},
              EventLane{kText, "text", "#0f172a"}},
      m_laneCount(summary.keyEvents ? kLanes : kKeys),
      m_time(summary.lastElapsed - summary.firstElapsed, summary.gaps.gaps(), kPlotLeft + kInset,
             kPlotRight - kInset) {
    // -1 means that a scan code has no row. This must come before layOut(), which stores the real
    // row numbers.
    m_scanRow.fill(-1);
    layOut();
}

double SvgTimeline::heading(double y, const char* text) {
    m_headings.emplace_back(y + 19, text);
    return y + kHeadingHeight;
}

// Works down the page with y as the next free position; each block moves it on by its own height,
// and the axis ends up below the last lane.
void SvgTimeline::layOut() {
    double y = 96;
    m_plotTop = y;
    for (Chart& chart : m_charts) {
        chart.top = y;
        y += kChartHeight + 10;
    }
    y = addBarRows(y);
    y = heading(y, "events (what the sink receives)");
    for (int index = 0; index < m_laneCount; ++index) {
        EventLane& lane = m_lanes[static_cast<std::size_t>(index)];
        lane.top = y;
        m_rows.push_back({y, lane.name});
        y += kLaneHeight;
    }
    m_axisY = y + 4;
    m_height = m_axisY + 44;
}

// The virtual keys the session sets, then the scan codes the module reads, one row each.
double SvgTimeline::addBarRows(double y) {
    const std::vector<std::uint8_t> vks = vkOrder(m_summary);
    if (!vks.empty())
        y = heading(y, "virtual keys (the session's input)");
    for (const std::uint8_t vk : vks) {
        m_rows.push_back({y, codeLabel(virtualKeyName(vk), vk)});
        // The virtual keys' bars are added before any other, so m_bars and m_vkCodes share their
        // indices; setBars() depends on that.
        m_bars.emplace_back(y + 4.5, 12, vkColour(vk), m_rows.back().label);
        m_vkCodes.push_back(vk);
        y += kRowHeight;
    }
    if (!m_summary.scanOrder.empty())
        y = heading(y, "scan codes (the module's keyboard state)");
    for (const std::uint8_t code : m_summary.scanOrder) {
        m_rows.push_back({y, codeLabel(scanCodeName(code), code)});
        // The scan codes' bars follow the virtual keys', so the index has to be stored: after
        // three virtual keys, the first scan code gets 3.
        m_scanRow[code] = static_cast<int>(m_bars.size());
        m_bars.emplace_back(y + 4.5, 12, "#475569", m_rows.back().label);
        y += kRowHeight;
    }
    return y;
}

double SvgTimeline::xAt(std::uint64_t elapsed) const {
    return m_time.x(msAt(elapsed));
}

void SvgTimeline::onPoll(const PollReport& report) {
    const double x = xAt(report.input.elapsed);
    const std::uint64_t ms = msAt(report.input.elapsed);
    m_charts[0].path.add(x, m_charts[0].y(report.input.x));
    m_charts[1].path.add(x, m_charts[1].y(report.input.y));
    setBars(report, x, ms);
    addEvents(report, x, ms);
    addPollTick(x);
    // Counts every event delivered, including those that get no mark of their own.
    m_events += report.events.size();
    m_lastX = x;
    m_lastMs = ms;
}

void SvgTimeline::setBars(const PollReport& report, double x, std::uint64_t ms) {
    // Virtual keys are passed in full at each poll, and BarRow ignores an unchanged state. Scan
    // codes arrive as changes only, and one without a row is passed over.
    for (std::size_t row = 0; row < m_vkCodes.size(); ++row)
        m_bars[row].set((report.input.vk[m_vkCodes[row]] & 0x80) != 0, x, ms, m_barShapes);
    for (const KeyChange& change : report.keys)
        if (m_scanRow[change.code] >= 0)
            m_bars[static_cast<std::size_t>(m_scanRow[change.code])].set(change.down, x, ms,
                                                                         m_barShapes);
}

void SvgTimeline::addEvents(const PollReport& report, double x, std::uint64_t ms) {
    std::array<Group, kLanes> groups;
    for (const SinkEvent& event : report.events) {
        const int lane = laneOf(event.code);
        // Key and text events are dropped here when the session has no lanes for them.
        if (lane < m_laneCount)
            groups[static_cast<std::size_t>(lane)].add(event, lane);
    }
    for (std::size_t lane = 0; lane < groups.size(); ++lane)
        if (groups[lane].any)
            drawGroup(m_lanes[lane], groups[lane], x, ms);
    // Kept apart from drawGroup(), which skips a poll whose pixel column is already taken: a mark
    // may be left out, but a character must not be.
    if (groups[kText].any)
        addText(groups[kText].text, x);
}

// The characters join the run of the polls before while they come before its text ends (a
// character some 7 pixels wide), else start a run of their own.
void SvgTimeline::addText(const std::string& text, double x) {
    // Allows about two characters of slack. A run at 300 holding "ab" ends at 314.4, so a poll at
    // 328 still joins it and one at 329 starts a new run.
    if (m_textRun.open && x > m_textRun.end + 14)
        writeTextRun();
    if (!m_textRun.open)
        m_textRun = {true, x, x, {}};
    m_textRun.text += text;
    m_textRun.end = std::max(m_textRun.end, m_textRun.x + 7.2 * utf8Length(m_textRun.text));
}

// A run is written only here, so the one still open after the last poll needs a further call. The
// preserved white space keeps typed spaces as they are.
void SvgTimeline::writeTextRun() {
    if (!m_textRun.open)
        return;
    m_textRun.open = false;
    appendf(m_labels,
            "<text x=\"%.1f\" y=\"%.1f\" style=\"font-family:'DejaVu Sans Mono',monospace;"
            "font-size:12px;fill:%s;white-space:pre\" xml:space=\"preserve\">",
            m_textRun.x, m_lanes[kText].top + 36, m_lanes[kText].colour);
    appendEscaped(m_labels, m_textRun.text);
    m_labels += "</text>\n";
}

// What the mark says, with the keyboard modifiers held: "up+dbl shift", "+20,-5", "(10, 20)".
std::string SvgTimeline::Group::label(int lane) const {
    std::string text;
    if (lane <= kMiddle) {
        text = buttonLabel(down, up, doubleClick);
    } else if (lane == kKeys || lane == kText) {
        // The text lane has no label, because addText() draws its characters.
        return lane == kKeys ? keys : std::string();
    } else if (lane == kDrag) {
        appendSigned(text, dx);
        text += ',';
        appendSigned(text, dy);
    } else if (lane == kWheel) {
        appendSigned(text, wheel);
    } else {
        const Position p = unpackPosition(value);
        appendf(text, "(%d, %d)", p.x, p.y);
    }
    const unsigned int keys = modifiers & (IMF_SHIFT | IMF_CONTROL | IMF_ALT);
    if (keys) {
        text += ' ';
        appendModifierList(text, keys);
    }
    return text;
}

void SvgTimeline::drawGroup(EventLane& lane, const Group& group, double x, std::uint64_t ms) {
    const long column = std::lround(std::floor(x));
    // The first poll in a column wins: after a mark at 412.1, a group at 412.8 in the same lane
    // gets no mark, title or label.
    if (column == lane.lastColumn)
        return;
    lane.lastColumn = column;
    const std::string text = group.label(lane.index);
    appendf(m_marks, "<g><title>%llu ms: ", static_cast<unsigned long long>(ms));
    // The text lane's label is empty, so its title takes the characters themselves.
    appendEscaped(m_marks, group.names + " " + (lane.index == kText ? group.text : text));
    m_marks += "</title>";
    drawMark(lane, group, x, lane.top + 22);
    m_marks += "</g>\n";
    if (!text.empty())
        drawLabel(lane, text, x);
}

// A filled button or key mark means that something went down in this poll; a white one means that
// nothing did.
void SvgTimeline::drawMark(const EventLane& lane, const Group& group, double x, double y) {
    const char* c = lane.colour;
    if (lane.index == kDrag)
        appendDiamond(m_marks, x, y, c);
    else if (lane.index == kWheel)
        appendTriangle(m_marks, x, y, group.wheel > 0, c);
    else if (lane.index == kMove)
        appendDot(m_marks, x, y, 3, c, nullptr);
    else if (lane.index == kKeys)
        appendSquare(m_marks, x, y, group.down ? c : "#fff", c);
    else if (lane.index == kText)
        appendDot(m_marks, x, y - 10, 2, c, nullptr);
    else
        appendDot(m_marks, x, y, 5, group.down ? c : "#fff", c);
    if (group.doubleClick)
        appendRing(m_marks, x, y);
}

// Above the mark when there is room, else below, else not at all.
void SvgTimeline::drawLabel(EventLane& lane, const std::string& text, double x) {
    // Half the label's width, estimated from its length: "up+dbl" gives 6 * 3.4 + 2 = 22.4.
    const double half = static_cast<double>(text.size()) * 3.4 + 2;
    x = std::clamp(x, kPlotLeft + half, kPlotRight - half);
    for (std::size_t level = 0; level < lane.labelEnd.size(); ++level) {
        // Each level remembers where its last label ends and asks for 4 pixels of space after it.
        // If the upper one ends at 500, a label starting at 504 still fits there, while one
        // starting at 503 tries the lower level.
        if (x - half < lane.labelEnd[level] + 4)
            continue;
        lane.labelEnd[level] = x + half;
        appendf(m_labels, "<text class=\"ev\" x=\"%.1f\" y=\"%.1f\" style=\"fill:%s\">", x,
                lane.top + (level == 0 ? 11 : 40.5), lane.colour);
        appendEscaped(m_labels, text);
        m_labels += "</text>\n";
        return;
    }
}

// Many polls can share a pixel column, so only the first of them adds a tick. The ticks are pieces
// of one path, each starting with its own move.
void SvgTimeline::addPollTick(double x) {
    const long column = std::lround(std::floor(x));
    if (column == m_lastTickColumn)
        return;
    m_lastTickColumn = column;
    appendf(m_pollTicks, "M%.1f %.1fv5", x, m_axisY);
}

} // namespace zorreplay
