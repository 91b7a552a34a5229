// The readable forms of what a poll reports: one text line or one JSON object per event.
#pragma once

#include "Replay.h"

#include <cstdint>
#include <string>

namespace zorreplay {

struct Position {
    int x;
    int y;
};

// Button and move events pack the cursor: x in the low 16 bits, y in the high 16, both signed.
Position unpackPosition(int value);
// False for the drag and wheel events, whose value is a delta, and the key events and
// characters.
bool carriesPosition(unsigned int code);
// Whether the event is a key's (IM_KEYDOWN, IM_KEYUP, IM_KEYREPEAT), whose value holds its scan
// code and virtual key.
bool isKeyEvent(unsigned int code);
// A code point in UTF-8.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// "      1200  IM_LBUTTONDOWN    (100, 200)        shift lbutton", without a newline; a key
// event's value as "0x1E a (vk 0x41 a)", a character's as "U+00E9 é".
void appendEventText(std::string& out, std::uint32_t tick, const SinkEvent& event);
// "      1200  key down          0x1E a"
void appendKeyText(std::string& out, std::uint32_t tick, const KeyChange& change);

// {"poll":3,"line":12,"tick":1200,"event":"IM_LBUTTONDOWN",...}, without a newline.
void appendEventJson(std::string& out, const PollReport& report, const SinkEvent& event);
// {"poll":3,"line":12,"tick":1200,"event":"key down","scan":30,"name":"a"}
void appendKeyJson(std::string& out, const PollReport& report, const KeyChange& change);

} // namespace zorreplay
