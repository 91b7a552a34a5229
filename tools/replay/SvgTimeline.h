// Draws a replay as an SVG timeline: the cursor's x and y over time, the keys held as bars,
// and each event the sink received as a labelled mark. The drawing is thinned out to a few
// shapes per pixel column, so that it stays small however long the session.
#pragma once

#include "Replay.h"
#include "SessionSummary.h"
#include "SvgLayout.h"
#include "SvgParts.h"
#include "SvgTimeScale.h"

#include <array>
#include <climits>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zorreplay {

struct TimelineInfo {
    std::string session; // shown in the title
    int precision = 0;
    unsigned int doubleClickTime = 500;
};

class SvgTimeline final : public PollObserver {
public:
    // The summary, from a first walk of the session, sets the scales and the rows.
    SvgTimeline(const SessionSummary& summary, TimelineInfo info);
    void onPoll(const PollReport& report) override;
    // Writes the whole drawing; call once, after the last poll.
    void write(std::ostream& out);

private:
    struct Chart {
        const char* name;
        const char* colour;
        double top;
        std::int32_t min, max;
        StepPath path;
        double y(std::int32_t value) const;
    };
    struct Row {
        double top;
        std::string label;
    };
    // One lane of event marks. Labels go above the marks, or below when above is taken.
    struct EventLane {
        int index;
        const char* name;
        const char* colour;
        double top = 0;
        std::array<double, 2> labelEnd{-1e9, -1e9};
        long lastColumn = LONG_MIN;
    };
    // The events of one poll that fall into one lane.
    struct Group {
        bool any = false, down = false, up = false, doubleClick = false;
        int dx = 0, dy = 0, wheel = 0, value = 0;
        unsigned int modifiers = 0;
        std::string names; // of the events, for the mark's tooltip
        std::string keys;  // the keys' lane: "+a -a *a", pressed, released, repeated
        std::string text;  // the text's lane: the characters, in UTF-8
        void add(const SinkEvent& event, int lane);
        std::string label(int lane) const;
    };
    // Typed text shown as text: the characters of polls close together in one label.
    struct TextRun {
        bool open = false;
        double x = 0, end = 0; // where it starts, and where its text ends
        std::string text;
    };

    void layOut();
    double heading(double y, const char* text);
    double addBarRows(double y);
    double xAt(std::uint64_t elapsed) const;
    std::uint64_t msAt(std::uint64_t elapsed) const { return elapsed - m_summary.firstElapsed; }
    void setBars(const PollReport& report, double x, std::uint64_t ms);
    void addEvents(const PollReport& report, double x, std::uint64_t ms);
    void drawGroup(EventLane& lane, const Group& group, double x, std::uint64_t ms);
    void drawMark(const EventLane& lane, const Group& group, double x, double y);
    void drawLabel(EventLane& lane, const std::string& text, double x);
    void addText(const std::string& text, double x);
    void writeTextRun();
    void addPollTick(double x);
    void writeHeader(std::string& out) const;
    void writeLegend(std::string& out) const;
    void writeFrame(std::string& out) const;
    void writeAxis(std::string& out) const;
    void writeBreaks(std::string& out) const;
    void writeCharts(std::string& out);

    SessionSummary m_summary;
    TimelineInfo m_info;
    double m_height = 0;
    double m_plotTop = 0, m_axisY = 0;
    std::vector<std::pair<double, std::string>> m_headings;
    std::vector<Row> m_rows;
    std::array<Chart, 2> m_charts;
    std::vector<std::uint8_t> m_vkCodes; // the virtual key of each bar row, then the scan codes
    std::vector<BarRow> m_bars;
    std::array<int, 256> m_scanRow; // bar row of each scan code, -1 for none
    std::array<EventLane, svg::kLanes> m_lanes;
    int m_laneCount; // the lanes drawn: the keys' and the text's only with key events
    TextRun m_textRun;
    TimeScale m_time;
    std::string m_barShapes, m_marks, m_labels, m_pollTicks;
    long m_lastTickColumn = LONG_MIN;
    std::uint64_t m_events = 0;
    double m_lastX = 0;
    std::uint64_t m_lastMs = 0;
};

} // namespace zorreplay
