// The geometry of the SVG timeline, shared by its parts.
#pragma once

namespace zorreplay::svg {

constexpr double kWidth = 1400;
constexpr double kPlotLeft = 210, kPlotRight = 1370;
constexpr double kInset = 12; // the first and last poll stay clear of the edges
constexpr double kChartHeight = 58, kRowHeight = 21, kLaneHeight = 42, kHeadingHeight = 28;

// The lanes of the events; the keys' and the text's only for a session with key events.
enum LaneIndex : int { kLeft, kRight, kMiddle, kDrag, kWheel, kMove, kKeys, kText, kLanes };

} // namespace zorreplay::svg
