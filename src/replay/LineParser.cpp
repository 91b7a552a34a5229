/*
 * Parses one line of a session into a command or an error text. The first word picks a method of
 * Parser, which takes the operands from the shared Words from left to right, so the order of the
 * next() calls is the grammar. A method that meets a wrong word records it with fail and returns
 * false, and that result goes straight up to run. Numbers pass through parseInteger and are
 * checked against their range in 64 bits before they are narrowed into the Command. A new Parser
 * is made for each line, so nothing carries over to the next.
 */
#include "LineParser.h"

#include "KeyNames.h"

#include "../platform/talutil/KeyEvents.h"

#include <charconv>
#include <cstdint>

namespace zorreplay {

namespace {

// A carriage return counts as blank, so a line from a file with CRLF endings has no stray last
// word. A newline does not: it would become part of a word, so the line has to come without it.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The words of a line, up to its comment.
class Words {
public:
    // Keeps a view, not a copy. The line's text has to outlive this object and the words taken
    // from it.
    explicit Words(std::string_view line) : m_rest(line) {}

    // The next word, or an empty view at the end of the line or at a comment.
    std::string_view next() {
        std::size_t start = 0;
        while (start < m_rest.size() && isBlank(m_rest[start]))
            ++start;
        std::size_t end = start;
        // A '#' ends a word even with no blank before it: "wait 5#x" gives "wait" and then "5".
        while (end < m_rest.size() && !isBlank(m_rest[end]) && m_rest[end] != '#')
            ++end;
        const std::string_view word = m_rest.substr(start, end - start);
        // An empty word means the line ended or a '#' came next. The rest is then dropped, so that
        // later calls give an empty word too and never read into the comment.
        m_rest.remove_prefix(word.empty() ? m_rest.size() : end);
        return word;
    }

private:
    std::string_view m_rest;
};

// Looks at the prefix, not at the digits behind it. "0x" alone does not count, and parseInteger
// then refuses it as a decimal because of the x. A sign in front hides the prefix, so parseInteger
// removes the sign first.
bool isHex(std::string_view word) {
    return word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
}

// A key operand: a name from the table, or a code 0x01 to 0xFF.
struct KeyKind {
    std::optional<std::uint8_t> (*byName)(std::string_view);
    // Follows "expected " in the error, so it is worded to fit there.
    const char* expected;

    // Bare digits are names, not codes: as a virtual key "1" is the digit key, 0x31, while "0x1"
    // is code 1. Only a word with the 0x prefix is read as a number.
    std::optional<std::uint8_t> code(std::string_view word) const {
        if (!isHex(word))
            return byName(word);
        const std::optional<std::int64_t> value = parseInteger(word);
        // Has to be tested before the cast to a byte, which would turn 0x141 into 0x41, another
        // key.
        if (!value || *value < 1 || *value > 0xFF)
            return std::nullopt;
        return static_cast<std::uint8_t>(*value);
    }
};

// Buttons have no such entry: buttonMessage calls buttonByName itself, so press and release take
// names but no 0x codes.
const KeyKind kVirtualKey{virtualKeyByName,
                          "a virtual key (a name such as lbutton or shift, or 0x01 to 0xFF)"};
const KeyKind kScanCode{scanCodeByName,
                        "a scan code (a name such as a or lshift, or 0x01 to 0xFF)"};

// Serves for one run, as reading uses up the words and run moves the error out.
class Parser {
public:
    explicit Parser(std::string_view line) : m_words(line) {}

    ParsedLine run() {
        ParsedLine out;
        const std::string_view verb = m_words.next();
        // A line that is blank or holds just a comment returns the result as it was constructed,
        // with neither Ok nor Error assigned.
        if (verb.empty())
            return out;
        // end() is asked only after the command was read in full. Otherwise the words left over
        // after a failure would replace its error with a less useful one. A failed command may be
        // partly filled in, so it counts only when the kind is Ok.
        const bool ok = command(verb, out.command) && end();
        out.kind = ok ? ParsedLine::Ok : ParsedLine::Error;
        out.error = std::move(m_error);
        return out;
    }

private:
    // Verbs have to be in lower case, unlike the names of keys and buttons, which byName lowers
    // before it compares them.
    bool command(std::string_view verb, Command& c) {
        if (verb == "cursor")
            return cursor(c);
        if (verb == "down" || verb == "up")
            return virtualKeys(verb, c);
        if (verb == "vk")
            return setVk(c);
        if (verb == "key")
            return scanKeys(c);
        if (verb == "wheel")
            return wheel(c);
        if (verb == "wait" || verb == "tick")
            return time(verb, c);
        if (verb == "poll")
            return poll(c);
        if (verb == "press" || verb == "release")
            return buttonMessage(verb, c);
        if (verb == "hwheel" || verb == "vwheel")
            return wheelMessage(verb, c);
        if (verb == "lose")
            return lose(c);
        // Takes no operands; a word after it is caught by end().
        if (verb == "endmode") {
            c.verb = Verb::EndMode;
            return true;
        }
        if (verb == "extrabuttons")
            return setting(Verb::ExtraButtons, "extrabuttons on or extrabuttons off", c);
        if (verb == "keymsg")
            return keyMessage(c);
        if (verb == "char")
            return character(c);
        if (verb == "keyevents")
            return setting(Verb::KeyEvents, "keyevents on or keyevents off", c);
        if (verb == "textinput")
            return setting(Verb::TextInput, "textinput on or textinput off", c);
        if (verb == "framefrommessages")
            return setting(Verb::FrameFromMessages, "framefrommessages on or framefrommessages off",
                           c);
        if (verb == "mousemove")
            return mouseMove(c);
        if (verb == "mouseleave") {
            c.verb = Verb::MouseLeave;
            return true;
        }
        // This list is kept by hand, so a new verb has to be added here as well as to the tests
        // above.
        return fail("a command (cursor, down, up, vk, key, wheel, wait, tick, poll, press, "
                    "release, hwheel, lose, endmode, extrabuttons, keymsg, char, keyevents, "
                    "textinput, vwheel, framefrommessages, mousemove, mouseleave)",
                    verb);
    }

    // extrabuttons, keyevents, textinput, framefrommessages on or off: one of the keyboard
    // manager's settings.
    bool setting(Verb verb, const char* usage, Command& c) {
        c.verb = verb;
        const std::string_view setting = m_words.next();
        // A missing word arrives as an empty view and fails here too; the error then has no "got"
        // part.
        if (setting != "on" && setting != "off")
            return fail(usage, setting);
        c.value = setting == "on" ? 1 : 0;
        return true;
    }

    // mousemove X Y: where the window's latest mouse message put the cursor, on the screen.
    bool mouseMove(Command& c) {
        c.verb = Verb::MouseMove;
        std::int64_t x = 0, y = 0;
        // The || settles the order: X is read first, and Y is not taken from the line when X was
        // wrong.
        if (!number(m_words.next(), "mousemove X Y", "X", INT32_MIN, INT32_MAX, x) ||
            !number(m_words.next(), "mousemove X Y", "Y", INT32_MIN, INT32_MAX, y))
            return false;
        c.x = static_cast<std::int32_t>(x);
        c.y = static_cast<std::int32_t>(y);
        return true;
    }

    // keymsg down|up|repeat SCAN VK TIME: a key event the keyboard manager kept.
    bool keyMessage(Command& c) {
        constexpr const char* kUsage = "keymsg down|up|repeat SCAN VK TIME";
        c.verb = Verb::KeyMsg;
        const std::string_view kind = m_words.next();
        if (kind != "down" && kind != "up" && kind != "repeat")
            return fail(kUsage, kind);
        c.keyKind = kind == "down" ? CKB_KEY_DOWN : kind == "up" ? CKB_KEY_UP : CKB_KEY_REPEAT;
        const std::string_view scan = m_words.next();
        // Tested before the lookup, so that a missing word is answered with the whole usage and
        // not with the description of a scan code.
        if (scan.empty())
            return fail(kUsage, scan);
        const std::optional<std::uint8_t> code = kScanCode.code(scan);
        if (!code)
            return fail(kScanCode.expected, scan);
        const std::string_view key = m_words.next();
        if (key.empty())
            return fail(kUsage, key);
        const std::optional<std::uint8_t> vk = kVirtualKey.code(key);
        if (!vk)
            return fail(kVirtualKey.expected, key);
        c.scanCode = *code;
        c.vk = *vk;
        return milliseconds(m_words.next(), kUsage, "TIME", c.ms);
    }

    // char CODEPOINT TIME: a character of text the keyboard manager kept.
    bool character(Command& c) {
        constexpr const char* kUsage = "char CODEPOINT TIME";
        c.verb = Verb::Char;
        const std::string_view word = m_words.next();
        if (word.empty())
            return fail(kUsage, word);
        // The operand is a number, never the character itself: "char 0x41 100" stands for A at
        // time 100, while "char A 100" is refused.
        const std::optional<std::int64_t> value = parseInteger(word);
        // Leaves out the control characters below 0x20 and the surrogates, which are halves of
        // UTF-16 pairs. A character beyond 0xFFFF is written whole, as in 0x1F600.
        if (!value || *value < 0x20 || *value > 0x10FFFF || *value == 0x7F ||
            (*value >= 0xD800 && *value <= 0xDFFF))
            return fail("a code point of text (0x20 to 0x10FFFF, not 0x7F nor a surrogate) for "
                        "CODEPOINT",
                        word);
        c.codePoint = static_cast<std::uint32_t>(*value);
        return milliseconds(m_words.next(), kUsage, "TIME", c.ms);
    }

    // press BUTTON X Y TIME, release BUTTON X Y TIME: anywhere on the screen.
    bool buttonMessage(std::string_view verb, Command& c) {
        c.verb = verb == "press" ? Verb::Press : Verb::Release;
        const char* usage = verb == "press" ? "press BUTTON X Y TIME" : "release BUTTON X Y TIME";
        const std::string_view name = m_words.next();
        if (name.empty())
            return fail(usage, name);
        const std::optional<std::uint8_t> button = buttonByName(name);
        if (!button)
            return fail("a button (lbutton, rbutton, mbutton, xbutton1 or xbutton2)", name);
        c.button = *button;
        // The full 32-bit range, where wheelMessage and lose pass stamp the 16-bit one.
        return stamp(usage, INT32_MIN, INT32_MAX, c);
    }

    // hwheel DELTA X Y TIME, vwheel DELTA X Y TIME: a turn and a place as WM_MOUSEHWHEEL and
    // WM_MOUSEWHEEL pack them, in 16 bits.
    bool wheelMessage(std::string_view verb, Command& c) {
        const bool horizontal = verb == "hwheel";
        c.verb = horizontal ? Verb::HWheel : Verb::VWheel;
        const char* usage = horizontal ? "hwheel DELTA X Y TIME" : "vwheel DELTA X Y TIME";
        std::int64_t delta = 0;
        // A turn of 40000 is refused here, though the plain wheel command takes it, as that one
        // has 32 bits.
        if (!number(m_words.next(), usage, "DELTA", INT16_MIN, INT16_MAX, delta))
            return false;
        c.wheel = static_cast<std::int32_t>(delta);
        return stamp(usage, INT16_MIN, INT16_MAX, c);
    }

    // lose X Y TIME: the place and time of the message the window lost its input with.
    bool lose(Command& c) {
        c.verb = Verb::Lose;
        return stamp("lose X Y TIME", INT16_MIN, INT16_MAX, c);
    }

    // A message's X Y TIME.
    bool stamp(const char* usage, std::int64_t min, std::int64_t max, Command& c) {
        std::int64_t x = 0, y = 0;
        // The casts below keep the value only because callers pass a range that fits 32 bits; a
        // wider one would be cut without an error.
        if (!number(m_words.next(), usage, "X", min, max, x) ||
            !number(m_words.next(), usage, "Y", min, max, y))
            return false;
        c.x = static_cast<std::int32_t>(x);
        c.y = static_cast<std::int32_t>(y);
        return milliseconds(m_words.next(), usage, "TIME", c.ms);
    }

    bool cursor(Command& c) {
        c.verb = Verb::Cursor;
        std::int64_t x = 0, y = 0;
        if (!number(m_words.next(), "cursor X Y", "X", INT32_MIN, INT32_MAX, x) ||
            !number(m_words.next(), "cursor X Y", "Y", INT32_MIN, INT32_MAX, y))
            return false;
        c.x = static_cast<std::int32_t>(x);
        c.y = static_cast<std::int32_t>(y);
        return true;
    }

    // One method serves both verbs, which differ just in the Verb stored and the usage shown.
    bool virtualKeys(std::string_view verb, Command& c) {
        c.verb = verb == "down" ? Verb::Down : Verb::Up;
        return keyList(verb == "down" ? "down KEY..." : "up KEY...", kVirtualKey, c.keys);
    }

    bool setVk(Command& c) {
        c.verb = Verb::SetVk;
        const std::string_view word = m_words.next();
        if (word.empty())
            return fail("vk KEY BYTE", word);
        const std::optional<std::uint8_t> vk = kVirtualKey.code(word);
        if (!vk)
            return fail(kVirtualKey.expected, word);
        std::int64_t value = 0;
        // BYTE may be 0, unlike a key given as a code, and bare digits are a number here: "vk a 1"
        // stores 0x41 and 1.
        if (!number(m_words.next(), "vk KEY BYTE", "BYTE", 0, 0xFF, value))
            return false;
        c.vk = *vk;
        c.value = static_cast<std::uint8_t>(value);
        return true;
    }

    // The second word decides the verb, so "key" alone or with another word fails before a code is
    // read.
    bool scanKeys(Command& c) {
        const std::string_view direction = m_words.next();
        if (direction != "down" && direction != "up")
            return fail("key down CODE... or key up CODE...", direction);
        c.verb = direction == "down" ? Verb::KeyDown : Verb::KeyUp;
        return keyList(direction == "down" ? "key down CODE..." : "key up CODE...", kScanCode,
                       c.keys);
    }

    bool wheel(Command& c) {
        c.verb = Verb::Wheel;
        std::int64_t delta = 0;
        if (!number(m_words.next(), "wheel DELTA", "DELTA", INT32_MIN, INT32_MAX, delta))
            return false;
        c.wheel = static_cast<std::int32_t>(delta);
        return true;
    }

    // Both verbs store their number in ms, so a reader of the command has to look at the verb to
    // know whether it is a length of time or a tick.
    bool time(std::string_view verb, Command& c) {
        c.verb = verb == "wait" ? Verb::Wait : Verb::Tick;
        const bool wait = c.verb == Verb::Wait;
        return milliseconds(m_words.next(), wait ? "wait MS" : "tick T", wait ? "MS" : "T", c.ms);
    }

    // The shorter forms rely on Command's defaults: "poll" leaves count at 1 and ms at 0, "poll 3"
    // sets just the count, and "poll 3 every 20" gives count 3 and ms 20.
    bool poll(Command& c) {
        c.verb = Verb::Poll;
        const std::string_view count = m_words.next();
        if (count.empty())
            return true;
        std::int64_t n = 0;
        if (!number(count, "poll COUNT", "COUNT", 1, INT32_MAX, n))
            return false;
        c.count = static_cast<std::uint32_t>(n);
        const std::string_view every = m_words.next();
        if (every.empty())
            return true;
        if (every != "every")
            return fail("'every MS' or the end of the line", every);
        return milliseconds(m_words.next(), "poll COUNT every MS", "MS", c.ms);
    }

    // Needs one key at least and reads on to the end of the line, so end() finds nothing left. A
    // key named twice is kept once by KeySet: "down ctrl control a" gives 0x11 and 0x41.
    bool keyList(const char* usage, const KeyKind& kind, KeySet& keys) {
        std::string_view word = m_words.next();
        if (word.empty())
            return fail(usage, word);
        for (; !word.empty(); word = m_words.next()) {
            const std::optional<std::uint8_t> code = kind.code(word);
            if (!code)
                return fail(kind.expected, word);
            keys.add(*code);
        }
        return true;
    }

    // Accepts all 32-bit unsigned values, up to 4294967295. This range is why number works with
    // 64-bit integers.
    bool milliseconds(std::string_view word, const char* usage, const char* what,
                      std::uint32_t& out) {
        std::int64_t value = 0;
        if (!number(word, usage, what, 0, UINT32_MAX, value))
            return false;
        out = static_cast<std::uint32_t>(value);
        return true;
    }

    // Tells a missing word, answered with the usage, from a wrong one, answered with the range.
    // The output is written only on success.
    bool number(std::string_view word, const char* usage, const char* what, std::int64_t min,
                std::int64_t max, std::int64_t& out) {
        if (word.empty())
            return fail(usage, word);
        const std::optional<std::int64_t> value = parseInteger(word);
        if (!value || *value < min || *value > max)
            return fail("an integer from " + std::to_string(min) + " to " + std::to_string(max) +
                            " for " + what,
                        word);
        out = *value;
        return true;
    }

    bool end() {
        const std::string_view extra = m_words.next();
        return extra.empty() || fail("the end of the line", extra);
    }

    // Records "expected WHAT, got 'WORD'" (without the got part when nothing was there).
    bool fail(const std::string& what, std::string_view word) {
        // Assigns rather than appends, so a second call would replace the first error. Callers
        // therefore return as soon as one fails.
        m_error = "expected " + what;
        if (!word.empty())
            m_error.append(", got '").append(word).append("'");
        return false;
    }

    Words m_words;
    std::string m_error;
};

} // namespace

// Reads a decimal or 0x number with an optional sign: "-0x10" gives -16. An empty word, a lone
// sign or trailing characters, as in "12ab", give no value.
std::optional<std::int64_t> parseInteger(std::string_view word) {
    const bool negative = !word.empty() && word.front() == '-';
    // from_chars does not accept a plus sign, nor a minus for an unsigned type, so one sign is
    // taken off here. In "--5" the second one stays and is refused.
    if (!word.empty() && (negative || word.front() == '+'))
        word.remove_prefix(1);
    const int base = isHex(word) ? 16 : 10;
    // from_chars expects hex digits without their prefix; it would stop at the x and leave the
    // rest unread.
    if (base == 16)
        word.remove_prefix(2);
    std::uint64_t magnitude = 0;
    const char* end = word.data() + word.size();
    const auto [stop, error] = std::from_chars(word.data(), end, magnitude, base);
    // The limit of 2 to the 33rd lies above the ranges the callers check, and keeps the cast and
    // the negation below within 64 bits. So 4294967296 still passes here and is refused by the
    // caller's range, while 8589934592 gives no value at all.
    if (word.empty() || error != std::errc() || stop != end ||
        magnitude >= (std::uint64_t{1} << 33))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(magnitude);
    return negative ? -value : value;
}

ParsedLine parseLine(std::string_view line) {
    return Parser(line).run();
}

} // namespace zorreplay
