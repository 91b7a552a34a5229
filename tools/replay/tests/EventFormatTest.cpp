// The printed forms of events and key changes: packed positions unpacked as signed 16-bit
// halves, deltas signed, modifiers named.
#include "EventFormat.h"

#include <gtest/gtest.h>

namespace zorreplay {
namespace {

// The expected text is the whole line, so column widths count, and so does the absence of trailing
// spaces when there are no modifiers.
struct TextCase {
    SinkEvent event;
    std::string text;
};

TEST(EventFormatTest, EventLines) {
    // In 0x0002FFFF the low half is x, -1, and the high half is y, 2. In 0x411E the low byte is
    // the scan code 0x1E and the next byte the virtual key 0x41; a code without a name, such as
    // 0x54, stands alone. An unknown event code is printed as a number with its value read as a
    // position. The value is padded to 16 bytes before two spaces and the modifiers, so the euro
    // sign counts as three.
    const TextCase cases[] = {
        {{IM_LBUTTONDOWN, (200 << 16) | 100, IMF_LBUTTON},
         "        50  IM_LBUTTONDOWN    (100, 200)        lbutton"},
        {{IM_MOUSEMOVE, 0x0002FFFF, 0}, "        50  IM_MOUSEMOVE      (-1, 2)"},
        {{IM_RBUTTONDBLCLK, static_cast<int>(0xFFFF0003u), 0},
         "        50  IM_RBUTTONDBLCLK  (3, -1)"},
        {{IM_MBUTTONUP, static_cast<int>(0x80008000u), 0},
         "        50  IM_MBUTTONUP      (-32768, -32768)"},
        {{IM_LBUTTONUP, 0x7FFF7FFF, 0}, "        50  IM_LBUTTONUP      (32767, 32767)"},
        {{IM_DRAGX, 5, IMF_MBUTTON}, "        50  IM_DRAGX          +5                mbutton"},
        {{IM_DRAGY, -3, IMF_LBUTTON | IMF_RBUTTON},
         "        50  IM_DRAGY          -3                lbutton rbutton"},
        {{IM_DRAGX, 0, IMF_MBUTTON}, "        50  IM_DRAGX          0                 mbutton"},
        {{IM_WHEEL, -240,
          IMF_SHIFT | IMF_CONTROL | IMF_ALT | IMF_LBUTTON | IMF_RBUTTON | IMF_MBUTTON},
         "        50  IM_WHEEL          -240              shift ctrl alt lbutton rbutton mbutton"},
        {{9999, 7, 0}, "        50  code 9999         (7, 0)"},
        {{IM_KEYDOWN, 0x411E, IMF_SHIFT},
         "        50  IM_KEYDOWN        0x1E a (vk 0x41 a)  shift"},
        {{IM_KEYREPEAT, 0x26C8, 0}, "        50  IM_KEYREPEAT      0xC8 up (vk 0x26 up)"},
        {{IM_KEYUP, 0xFF54, 0}, "        50  IM_KEYUP          0x54 (vk 0xFF)"},
        {{IM_CHAR, 0xE9, 0}, "        50  IM_CHAR           U+00E9 \xC3\xA9"},
        {{IM_CHAR, 0x1F600, 0}, "        50  IM_CHAR           U+1F600 \xF0\x9F\x98\x80"},
        {{IM_CHAR, 0x20AC, IMF_CONTROL | IMF_ALT},
         "        50  IM_CHAR           U+20AC \xE2\x82\xAC        ctrl alt"},
    };
    for (const TextCase& c : cases) {
        std::string out;
        appendEventText(out, 50, c.event);
        EXPECT_EQ(out, c.text);
    }
}

TEST(EventFormatTest, KeyLines) {
    std::string out;
    // The largest 32-bit tick fills the ten columns exactly; the 0 below is right-aligned in the
    // same width.
    appendKeyText(out, 4294967295u, {0x1E, true});
    EXPECT_EQ(out, "4294967295  key down          0x1E a");
    // The formatting functions append, so the string has to be emptied between the two checks.
    out.clear();
    appendKeyText(out, 0, {0x54, false});
    EXPECT_EQ(out, "         0  key up            0x54");
}

struct JsonCase {
    SinkEvent event;
    std::string json;
};

TEST(EventFormatTest, JsonObjects) {
    const SessionState input = [] {
        SessionState s;
        s.tick = 1200;
        return s;
    }();
    const std::vector<KeyChange> keys;
    const std::vector<SinkEvent> events;
    const PollReport report{3, 12, input, keys, events};
    const std::string head = R"({"poll":3,"line":12,"tick":1200,"event":)";
    // The fields after "value" depend on the kind of event: x and y, delta, wheel, scan and vk, or
    // char and text. 0x1039 is 4153 and splits into scan 57 and virtual key 16. Names are left out
    // for codes that have none. In the text, a quote and the control character 0x85 are escaped,
    // while U+00E9 stays as UTF-8.
    const JsonCase cases[] = {
        {{IM_LBUTTONDBLCLK, 0x0002FFFF, IMF_SHIFT | IMF_LBUTTON},
         head + R"("IM_LBUTTONDBLCLK","code":1128,"value":196607,"x":-1,"y":2,)"
                R"("modifiers":["shift","lbutton"]})"},
        {{IM_DRAGY, -3, 0},
         head + R"("IM_DRAGY","code":1140,"value":-3,"delta":-3,"modifiers":[]})"},
        {{IM_WHEEL, 120, IMF_ALT},
         head + R"("IM_WHEEL","code":1141,"value":120,"wheel":120,"modifiers":["alt"]})"},
        {{IM_KEYDOWN, 0x1039, IMF_SHIFT},
         head + R"("IM_KEYDOWN","code":1147,"value":4153,"scan":57,"name":"space","vk":16,)"
                R"("vkName":"shift","modifiers":["shift"]})"},
        {{IM_KEYUP, 0xFF54, 0},
         head + R"("IM_KEYUP","code":1148,"value":65364,"scan":84,"vk":255,"modifiers":[]})"},
        {{IM_CHAR, 0xE9, 0},
         head + "\"IM_CHAR\",\"code\":1150,\"value\":233,\"char\":233,\"text\":\"\xC3\xA9\","
                "\"modifiers\":[]}"},
        {{IM_CHAR, '"', 0},
         head + R"("IM_CHAR","code":1150,"value":34,"char":34,"text":"\"","modifiers":[]})"},
        {{IM_CHAR, 0x85, 0},
         head + R"("IM_CHAR","code":1150,"value":133,"char":133,"text":"\u0085","modifiers":[]})"},
    };
    for (const JsonCase& c : cases) {
        std::string out;
        appendEventJson(out, report, c.event);
        EXPECT_EQ(out, c.json);
    }
    std::string key;
    appendKeyJson(key, report, {0x2A, false});
    // A key change has the same head but neither code, value nor modifiers.
    EXPECT_EQ(key, head + R"("key up","scan":42,"name":"lshift"})");
}

} // namespace
} // namespace zorreplay
