// Pieces of the SVG timeline that thin out what they draw to a few shapes per pixel
// column, so that the drawing stays small however long the session.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zorreplay {

void appendEscaped(std::string& out, std::string_view text);

// The marks of the timeline, centred on (x, y).
void appendDot(std::string& out, double x, double y, double radius, const char* fill,
               const char* stroke);
void appendRing(std::string& out, double x, double y); // around a double click
void appendDiamond(std::string& out, double x, double y, const char* fill);
void appendTriangle(std::string& out, double x, double y, bool up, const char* fill);
void appendSquare(std::string& out, double x, double y, const char* fill, const char* stroke);

// A stepped line: each value holds until the next point. Points falling into one pixel
// column are drawn as the column's range.
class StepPath {
public:
    void add(double x, double y);
    // The path data, the last value held to xEnd.
    std::string finish(double xEnd);

private:
    void flush();

    std::string m_data;
    bool m_open = false; // a column is being gathered
    long m_column = 0;
    double m_x = 0, m_first = 0, m_min = 0, m_max = 0, m_last = 0;
    double m_drawn = 0; // the value the path is at
};

// The periods a key is down, as bars; a bar starting within a pixel of the previous one's
// end extends it.
class BarRow {
public:
    BarRow(double top, double height, const char* colour, std::string name)
        : m_top(top), m_height(height), m_colour(colour), m_name(std::move(name)) {}

    // The key's state at a poll at x (pixels) and ms (since the first poll).
    void set(bool down, double x, std::uint64_t ms, std::string& out);
    // Ends a bar still open at the last poll.
    void finish(double x, std::uint64_t ms, std::string& out);

private:
    void write(std::string& out) const;

    double m_top, m_height;
    const char* m_colour;
    std::string m_name;
    bool m_down = false;
    bool m_pending = false; // a closed bar not yet written
    double m_startX = 0, m_endX = 0;
    std::uint64_t m_startMs = 0, m_endMs = 0;
    double m_openX = 0;
    std::uint64_t m_openMs = 0;
};

} // namespace zorreplay
