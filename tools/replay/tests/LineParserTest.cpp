// Session lines the parser accepts, and each malformed form with its line and message.
#include "LineParser.h"
#include "SessionState.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <vector>

namespace zorreplay {
namespace {

// Sets nothing but the verb. A case then fills in just the fields its line should change, so the
// comparison also catches a parser that touches another field it compares.
Command make(Verb verb) {
    Command c;
    c.verb = verb;
    return c;
}
Command cursor(std::int32_t x, std::int32_t y) {
    Command c = make(Verb::Cursor);
    c.x = x;
    c.y = y;
    return c;
}
// The codes may be virtual keys or scan codes, depending on the verb. They are given as int for
// ease of writing and must fit in a byte, or the cast would cut them.
Command keys(Verb verb, std::initializer_list<int> codes) {
    Command c = make(verb);
    for (const int code : codes)
        c.keys.add(static_cast<std::uint8_t>(code));
    return c;
}
Command setVk(std::uint8_t vk, std::uint8_t value) {
    Command c = make(Verb::SetVk);
    c.vk = vk;
    c.value = value;
    return c;
}
Command wheel(std::int32_t delta) {
    Command c = make(Verb::Wheel);
    c.wheel = delta;
    return c;
}
// Serves both wait, where the number is a length of time, and tick, where it is a point in time:
// the two share one field.
Command time(Verb verb, std::uint32_t ms) {
    Command c = make(verb);
    c.ms = ms;
    return c;
}
// A setting's line: extrabuttons, keyevents or textinput, on or off.
Command setting(Verb verb, bool on) {
    Command c = make(verb);
    c.value = on ? 1 : 0;
    return c;
}
Command extraButtons(bool on) {
    return setting(Verb::ExtraButtons, on);
}
// A key event's line: its kind, scan code, virtual key and time.
Command keyMessage(std::uint8_t kind, std::uint8_t scan, std::uint8_t vk, std::uint32_t time) {
    Command c = make(Verb::KeyMsg);
    c.keyKind = kind;
    c.scanCode = scan;
    c.vk = vk;
    c.ms = time;
    return c;
}
Command character(std::uint32_t codePoint, std::uint32_t time) {
    Command c = make(Verb::Char);
    c.codePoint = codePoint;
    c.ms = time;
    return c;
}
Command frameFromMessages(bool on) {
    Command c = make(Verb::FrameFromMessages);
    c.value = on ? 1 : 0;
    return c;
}
// The line has the same two coordinates as cursor, so only the verb differs.
Command mouseMove(std::int32_t x, std::int32_t y) {
    Command c = cursor(x, y);
    c.verb = Verb::MouseMove;
    return c;
}
// A window message's line: its button (press, release), wheel turn (hwheel), place and time.
Command message(Verb verb, std::uint8_t button, std::int32_t turn, std::int32_t x, std::int32_t y,
                std::uint32_t time) {
    Command c = make(verb);
    c.button = button;
    c.wheel = turn;
    c.x = x;
    c.y = y;
    c.ms = time;
    return c;
}
// A plain "poll" means a count of 1 with an interval of 0, so the interval defaults to 0 here.
Command poll(std::uint32_t count, std::uint32_t every = 0) {
    Command c = make(Verb::Poll);
    c.count = count;
    c.ms = every;
    return c;
}

struct GoodLine {
    std::string text;
    Command command;
};

TEST(LineParserTest, ReadsEveryCommand) {
    // One name can stand for different numbers. "a" is 0x41 as a virtual key and 0x1E as a scan
    // code, so "keymsg up a a 0" holds both; "1" is 0x31 after down but 0x02 after key up;
    // xbutton2 is 0x06 as a key but 0x10 as the button of a release. Names are read in either
    // case, and a key given twice, as in "up 0x41 a 0XfF", counts once. Integers may be decimal or
    // hexadecimal with a sign, up to the ends of their range.
    const GoodLine cases[] = {
        {"cursor 100 200", cursor(100, 200)},
        {"cursor -5 0x10", cursor(-5, 16)},
        {"\tcursor  -2147483648 2147483647  # the corners", cursor(INT32_MIN, INT32_MAX)},
        {"cursor -0x80000000 +7", cursor(INT32_MIN, 7)},
        {"down lbutton shift", keys(Verb::Down, {0x01, 0x10})},
        {"down CTRL Alt menu", keys(Verb::Down, {0x11, 0x12})},
        {"up 0x41 a 0XfF", keys(Verb::Up, {0x41, 0xFF})},
        {"down 1 xbutton2 lshift rctrl", keys(Verb::Down, {0x31, 0x06, 0xA0, 0xA3})},
        {"vk 0x14 0x01", setVk(0x14, 0x01)},
        {"vk capslock 129", setVk(0x14, 0x81)},
        {"vk f12 0", setVk(0x7B, 0)},
        {"key down a 0x2A", keys(Verb::KeyDown, {0x1E, 0x2A})},
        {"key up lshift esc 1 0", keys(Verb::KeyUp, {0x2A, 0x01, 0x02, 0x0B})},
        {"key down up down lalt enter", keys(Verb::KeyDown, {0xC8, 0xD0, 0x38, 0x1C})},
        {"wheel -120", wheel(-120)},
        {"wheel +120", wheel(120)},
        {"wheel 0", wheel(0)},
        {"wait 0", time(Verb::Wait, 0)},
        {"wait 4294967295", time(Verb::Wait, UINT32_MAX)},
        {"tick 0xFFFFFF00", time(Verb::Tick, 0xFFFFFF00u)},
        {"poll", poll(1)},
        {"poll\r", poll(1)},
        {"poll 5 # five in a row", poll(5)},
        {"poll 2147483647 every 16", poll(INT32_MAX, 16)},
        {"press lbutton 100 200 4294967295", message(Verb::Press, 0x01, 0, 100, 200, UINT32_MAX)},
        {"release XButton2 -2147483648 0x10 0", message(Verb::Release, 0x10, 0, INT32_MIN, 16, 0)},
        {"press mbutton 1 2 3 # a middle press", message(Verb::Press, 0x04, 0, 1, 2, 3)},
        {"hwheel -120 -32768 32767 16", message(Verb::HWheel, 0, -120, -32768, 32767, 16)},
        {"lose 300 200 1000", message(Verb::Lose, 0, 0, 300, 200, 1000)},
        {"endmode", make(Verb::EndMode)},
        {"extrabuttons on", extraButtons(true)},
        {"extrabuttons  off # the manager forgot them", extraButtons(false)},
        {"keymsg down 0x1E 0x41 1040", keyMessage(1, 0x1E, 0x41, 1040)},
        {"keymsg up a a 0", keyMessage(2, 0x1E, 0x41, 0)},
        {"keymsg repeat lshift shift 4294967295", keyMessage(3, 0x2A, 0x10, UINT32_MAX)},
        {"keymsg down sysrq 0x2C 5 # Print Screen", keyMessage(1, 0xB7, 0x2C, 5)},
        {"char 0xE9 1041", character(0xE9, 1041)},
        {"char 32 0", character(0x20, 0)},
        {"char 0x10FFFF 7", character(0x10FFFF, 7)},
        {"keyevents on", setting(Verb::KeyEvents, true)},
        {"textinput off", setting(Verb::TextInput, false)},
        {"vwheel -240 -32768 32767 16", message(Verb::VWheel, 0, -240, -32768, 32767, 16)},
        {"framefrommessages on", frameFromMessages(true)},
        {"framefrommessages off", frameFromMessages(false)},
        {"mousemove -2147483648 0x7FFFFFFF", mouseMove(INT32_MIN, INT32_MAX)},
        {"mouseleave # GetCursorPos", make(Verb::MouseLeave)},
    };
    for (const GoodLine& c : cases) {
        // Names the line in a failure's message; without it, a failure in this loop would not tell
        // which case it belongs to.
        SCOPED_TRACE(c.text);
        const ParsedLine parsed = parseLine(c.text);
        EXPECT_EQ(parsed.kind, ParsedLine::Ok) << parsed.error;
        EXPECT_TRUE(parsed.command == c.command);
    }
}

TEST(LineParserTest, BlankLinesAndComments) {
    // A carriage return left over from a Windows line ending counts as blank, and a comment may be
    // indented.
    for (const char* text : {"", "   ", "\t\r", "# a comment", "   # indented #twice"})
        EXPECT_EQ(parseLine(text).kind, ParsedLine::Blank) << "'" << text << "'";
}

// Walks a whole session with a visitor that ignores the polls, so only the reading is under test.
// The result is the message of the first problem, led by the session's name and line, or an empty
// string when there is none.
std::string firstError(const std::string& session) {
    struct : SessionVisitor {
        void poll(const SessionState&, std::uint64_t) override {}
    } ignore;
    std::istringstream in(session);
    return walkSession(in, "s.session", ignore);
}

// The error starts at the line number; the test puts the session's name in front.
struct BadSession {
    std::string session;
    std::string error;
};

// These are pieces of messages, and they differ in where they start and stop. The integer ranges
// lack the leading "expected", which the cases add; kMs already has it and ends just before the
// name of the field.
const std::string kInteger32 = "an integer from -2147483648 to 2147483647";
const std::string kVk = "expected a virtual key (a name such as lbutton or shift, or 0x01 to 0xFF)";
const std::string kScan = "expected a scan code (a name such as a or lshift, or 0x01 to 0xFF)";
const std::string kMs = "expected an integer from 0 to 4294967295 for ";
const std::string kInteger16 = "an integer from -32768 to 32767";
// The commands in the order the message lists them. A new command changes this text and also its
// copy in LongestLineIsAcceptedWithEitherEnding.
const std::string kCommand = "expected a command (cursor, down, up, vk, key, wheel, wait, tick, "
                             "poll, press, release, hwheel, lose, endmode, extrabuttons, keymsg, "
                             "char, keyevents, textinput, vwheel, framefrommessages, mousemove, "
                             "mouseleave)";
const std::string kButton = "expected a button (lbutton, rbutton, mbutton, xbutton1 or xbutton2)";
const std::string kCodePoint =
    "expected a code point of text (0x20 to 0x10FFFF, not 0x7F nor a surrogate) for CODEPOINT";

// Two shapes of message recur. When a word is missing, the error shows the form of the command;
// when a word is wrong, it names what was expected and ends with the word it got.
TEST(LineParserTest, RefusesEachMalformedFormWithItsLine) {
    const BadSession cases[] = {
        {"poll\njump 3\n", "2: " + kCommand + ", got 'jump'"},
        {"Cursor 1 2", "1: " + kCommand + ", got 'Cursor'"},
        {"# header\n\ncursor 10\n", "3: expected cursor X Y"},
        {"cursor 10 abc", "1: expected " + kInteger32 + " for Y, got 'abc'"},
        {"cursor 2147483648 0", "1: expected " + kInteger32 + " for X, got '2147483648'"},
        {"cursor 0x 0", "1: expected " + kInteger32 + " for X, got '0x'"},
        {"cursor 1 2 3", "1: expected the end of the line, got '3'"},
        {"down", "1: expected down KEY..."},
        {"up # nothing", "1: expected up KEY..."},
        {"up lbutton foo", "1: " + kVk + ", got 'foo'"},
        {"down 0x100", "1: " + kVk + ", got '0x100'"},
        {"down 0x00", "1: " + kVk + ", got '0x00'"},
        {"down 65", "1: " + kVk + ", got '65'"},
        {"vk", "1: expected vk KEY BYTE"},
        {"vk 0x14", "1: expected vk KEY BYTE"},
        {"vk 0x14 256", "1: expected an integer from 0 to 255 for BYTE, got '256'"},
        {"vk nope 1", "1: " + kVk + ", got 'nope'"},
        {"key", "1: expected key down CODE... or key up CODE..."},
        {"key press a", "1: expected key down CODE... or key up CODE..., got 'press'"},
        {"key down", "1: expected key down CODE..."},
        {"key up a lbutton", "1: " + kScan + ", got 'lbutton'"},
        {"wheel", "1: expected wheel DELTA"},
        {"wheel 1.5", "1: expected " + kInteger32 + " for DELTA, got '1.5'"},
        {"wheel --1", "1: expected " + kInteger32 + " for DELTA, got '--1'"},
        {"wait -1", "1: " + kMs + "MS, got '-1'"},
        {"wait 10 ms", "1: expected the end of the line, got 'ms'"},
        {"tick 0x100000000", "1: " + kMs + "T, got '0x100000000'"},
        {"tick", "1: expected tick T"},
        {"wait 100\ntick 50",
         "2: expected a tick of at least 100, the current one (wait wraps past 2^32), got 50"},
        {"poll 0", "1: expected an integer from 1 to 2147483647 for COUNT, got '0'"},
        {"poll 2 every", "1: expected poll COUNT every MS"},
        {"poll 2 each 5", "1: expected 'every MS' or the end of the line, got 'each'"},
        {"poll 2 every 5 6", "1: expected the end of the line, got '6'"},
        {"press", "1: expected press BUTTON X Y TIME"},
        {"press shift 1 2 3", "1: " + kButton + ", got 'shift'"},
        {"release lbutton 1 2", "1: expected release BUTTON X Y TIME"},
        {"release lbutton 1 2 -3", "1: " + kMs + "TIME, got '-3'"},
        {"press xbutton1 2147483648 0 0", "1: expected " + kInteger32 + " for X, got '2147483648'"},
        {"press mbutton 1 2 3 4", "1: expected the end of the line, got '4'"},
        {"hwheel 120 1", "1: expected hwheel DELTA X Y TIME"},
        {"hwheel 32768 0 0 0", "1: expected " + kInteger16 + " for DELTA, got '32768'"},
        {"hwheel -120 -32769 0 0", "1: expected " + kInteger16 + " for X, got '-32769'"},
        {"lose 0 40000 0", "1: expected " + kInteger16 + " for Y, got '40000'"},
        {"lose", "1: expected lose X Y TIME"},
        {"endmode now", "1: expected the end of the line, got 'now'"},
        {"extrabuttons", "1: expected extrabuttons on or extrabuttons off"},
        {"extrabuttons yes", "1: expected extrabuttons on or extrabuttons off, got 'yes'"},
        {"extrabuttons On", "1: expected extrabuttons on or extrabuttons off, got 'On'"},
        {"extrabuttons on off", "1: expected the end of the line, got 'off'"},
        {"keymsg", "1: expected keymsg down|up|repeat SCAN VK TIME"},
        {"keymsg press a a 1", "1: expected keymsg down|up|repeat SCAN VK TIME, got 'press'"},
        {"keymsg down", "1: expected keymsg down|up|repeat SCAN VK TIME"},
        {"keymsg down lbutton a 1", "1: " + kScan + ", got 'lbutton'"},
        {"keymsg down a", "1: expected keymsg down|up|repeat SCAN VK TIME"},
        {"keymsg up a 0x00 1", "1: " + kVk + ", got '0x00'"},
        {"keymsg up a a", "1: expected keymsg down|up|repeat SCAN VK TIME"},
        {"keymsg up a a -1", "1: " + kMs + "TIME, got '-1'"},
        {"keymsg up a a 1 2", "1: expected the end of the line, got '2'"},
        {"char", "1: expected char CODEPOINT TIME"},
        {"char 0x1F 0", "1: " + kCodePoint + ", got '0x1F'"},
        {"char 0x7F 0", "1: " + kCodePoint + ", got '0x7F'"},
        {"char 0xD800 0", "1: " + kCodePoint + ", got '0xD800'"},
        {"char 0x110000 0", "1: " + kCodePoint + ", got '0x110000'"},
        {"char 0x41", "1: expected char CODEPOINT TIME"},
        {"keyevents", "1: expected keyevents on or keyevents off"},
        {"textinput 1", "1: expected textinput on or textinput off, got '1'"},
        {"vwheel 120 1 2", "1: expected vwheel DELTA X Y TIME"},
        {"vwheel -32769 0 0 0", "1: expected " + kInteger16 + " for DELTA, got '-32769'"},
        {"vwheel 120 0 32768 0", "1: expected " + kInteger16 + " for Y, got '32768'"},
        {"framefrommessages", "1: expected framefrommessages on or framefrommessages off"},
        {"framefrommessages 1",
         "1: expected framefrommessages on or framefrommessages off, got '1'"},
        {"mousemove 1", "1: expected mousemove X Y"},
        {"mousemove 1 2147483648", "1: expected " + kInteger32 + " for Y, got '2147483648'"},
        {"mouseleave 1", "1: expected the end of the line, got '1'"},
        {"poll\n" + std::string(kMaxLineLength + 1, ' ') + "\npoll",
         "2: expected a line of at most 4096 characters"},
    };
    for (const BadSession& c : cases) {
        // Only the first 40 characters are shown, as one of the sessions holds a line of more than
        // 4096.
        SCOPED_TRACE(c.session.substr(0, 40));
        EXPECT_EQ(firstError(c.session), "s.session:" + c.error);
    }
}

// Every problem of a session with its line, as a check that goes on past each one finds them.
std::vector<std::string> allErrors(const std::string& session) {
    // The stream is a named local so that it lives as long as the reader that reads from it.
    std::istringstream in(session);
    SessionReader reader(in);
    std::vector<std::string> errors;
    // The condition fetches the next status before testing it, so the variable needs no initial
    // value. A malformed line is recorded and reading goes on; statuses other than Malformed and
    // End are passed over.
    for (SessionReader::Status status; (status = reader.next()) != SessionReader::End;)
        if (status == SessionReader::Malformed)
            errors.push_back(std::to_string(reader.line()) + ": " + reader.problem());
    return errors;
}

// A line's length is counted without its ending, "\n" or "\r\n"; the check goes on at the
// line after one that is too long.
TEST(LineParserTest, LongestLineIsAcceptedWithEitherEnding) {
    // "poll" is 4 characters, so with the padding the line is exactly the longest one allowed,
    // 4096. One more space makes it too long.
    const std::string padded = "poll" + std::string(kMaxLineLength - 4, ' ');
    const std::string tooLong = padded + " ";
    const std::string kTooLong = "expected a line of at most 4096 characters";
    const std::string kJump =
        "expected a command (cursor, down, up, vk, key, wheel, wait, tick, "
        "poll, press, release, hwheel, lose, endmode, extrabuttons, keymsg, char, keyevents, "
        "textinput, vwheel, framefrommessages, mousemove, mouseleave), got 'jump'";
    const struct {
        std::string session;
        std::vector<std::string> errors;
    } cases[] = {
        {padded + "\n" + padded, {}},
        {padded + "\r\n" + padded + "\r\n", {}},
        {padded + "\r\n" + padded + "\r", {}},
        {"poll\r\n" + tooLong + "\r\npoll", {"2: " + kTooLong}},
        {tooLong + "\n", {"1: " + kTooLong}},
        {padded + "x\r\n", {"1: " + kTooLong}},
        {tooLong + std::string(9000, 'x') + "\npoll\r\njump\r\n",
         {"1: " + kTooLong, "3: " + kJump}},
    };
    for (const auto& c : cases) {
        // The message shows the last 12 characters, because most sessions start with the same long
        // padding. Each session is longer than that, so the subtraction cannot wrap.
        EXPECT_EQ(allErrors(c.session), c.errors) << c.session.substr(c.session.size() - 12);
        // walkSession stops where allErrors goes on, so it has to agree with the first entry of
        // the list, or return an empty string when the list is empty.
        EXPECT_EQ(firstError(c.session), c.errors.empty() ? "" : "s.session:" + c.errors[0]);
    }
}

// An empty optional means that the text must be refused, which keeps a refusal apart from a parsed
// 0.
struct IntegerCase {
    const char* text;
    std::optional<std::int64_t> value;
};

TEST(LineParserTest, Integers) {
    // The largest value accepted is 8589934591, which is 2^33 - 1; one more is refused. That is
    // wider than the 32-bit fields, so their own ranges have to be checked apart from this. One
    // sign may stand in front, also before "0x", but not after it. A prefix or sign without
    // digits, a leading space and an exponent are all refused, and "-0" is plain 0.
    const IntegerCase cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+42", 42},
        {"0x1f", 31},
        {"0X1F", 31},
        {"-0x10", -16},
        {"8589934591", 8589934591},
        {"8589934592", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"1e3", std::nullopt},
        {"0x-1", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const IntegerCase& c : cases)
        EXPECT_EQ(parseInteger(c.text), c.value) << "'" << c.text << "'";
}

} // namespace
} // namespace zorreplay
