#include "EventFormat.h"

#include "Appendf.h"
#include "KeyNames.h"

#include <algorithm>

namespace zorreplay {

namespace {

// Sign-extends the low 16 bits: 0xFFFF becomes 65535 - 65536 = -1, while 0x7FFF stays 32767.
int signed16(std::uint32_t bits) {
    const int low = static_cast<int>(bits & 0xFFFFu);
    return low >= 0x8000 ? low - 0x10000 : low;
}

// A key event's scan code and virtual key, each with its name.
void appendKeyValueText(std::string& out, int value) {
    const auto scan = static_cast<std::uint8_t>(value & 0xFF);
    const auto vk = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    const char* scanName = scanCodeName(scan);
    const char* vkName = virtualKeyName(vk);
    appendf(out, "0x%02X%s%s (vk 0x%02X%s%s)", static_cast<unsigned int>(scan), scanName ? " " : "",
            scanName ? scanName : "", static_cast<unsigned int>(vk), vkName ? " " : "",
            vkName ? vkName : "");
}

// A character's code point, and the character itself.
void appendCharacterText(std::string& out, int value) {
    const auto codePoint = static_cast<std::uint32_t>(value);
    appendf(out, "U+%04X ", static_cast<unsigned int>(codePoint));
    appendUtf8(out, codePoint);
}

// The value column: the position, the signed delta, the key or the character.
void appendValueText(std::string& out, const SinkEvent& event) {
    if (isKeyEvent(event.code)) {
        appendKeyValueText(out, event.value);
    } else if (event.code == IM_CHAR) {
        appendCharacterText(out, event.value);
    } else if (carriesPosition(event.code)) {
        const Position p = unpackPosition(event.value);
        appendf(out, "(%d, %d)", p.x, p.y);
    } else {
        appendf(out, event.value == 0 ? "%d" : "%+d", event.value);
    }
}

// Text already at or past the column is left whole and gets no padding.
void padTo(std::string& out, std::size_t column) {
    if (out.size() < column)
        out.append(column - out.size(), ' ');
}

void appendName(std::string& out, unsigned int code) {
    const char* name = eventName(code);
    if (name)
        out += name;
    else
        appendf(out, "code %u", code);
}

// Stops inside the open quotes of the "event" value: the caller appends the name and then the
// closing quote.
void appendJsonHead(std::string& out, const PollReport& report) {
    appendf(out, "{\"poll\":%llu,\"line\":%llu,\"tick\":%lu,\"event\":\"",
            static_cast<unsigned long long>(report.poll),
            static_cast<unsigned long long>(report.line),
            static_cast<unsigned long>(report.input.tick));
}

// A key event's scan code and virtual key, each with its name when it has one.
void appendKeyJsonFields(std::string& out, int value) {
    const auto scan = static_cast<std::uint8_t>(value & 0xFF);
    const auto vk = static_cast<std::uint8_t>(value >> 8 & 0xFF);
    appendf(out, ",\"scan\":%u", static_cast<unsigned int>(scan));
    if (const char* name = scanCodeName(scan))
        appendf(out, ",\"name\":\"%s\"", name);
    appendf(out, ",\"vk\":%u", static_cast<unsigned int>(vk));
    if (const char* name = virtualKeyName(vk))
        appendf(out, ",\"vkName\":\"%s\"", name);
}

// A character in a JSON string: UTF-8, with the quote, the backslash and the controls escaped.
void appendJsonText(std::string& out, std::uint32_t codePoint) {
    if (codePoint == '"' || codePoint == '\\')
        out += '\\';
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0))
        appendf(out, "\\u%04X", static_cast<unsigned int>(codePoint));
    else
        appendUtf8(out, codePoint);
}

void appendJsonModifiers(std::string& out, unsigned int modifiers) {
    out += ",\"modifiers\":[";
    // Empty for the first name only, so no comma leads or trails; without modifiers the array is
    // [].
    const char* separator = "";
    for (const ModifierName& modifier : kModifierNames) {
        if (!(modifiers & modifier.bit))
            continue;
        appendf(out, "%s\"%s\"", separator, modifier.name);
        separator = ",";
    }
    out += "]";
}

} // namespace

// 0xFFFB0064 gives x = 0x0064 = 100 and y = 0xFFFB = -5. Going through unsigned makes the shift
// bring in zeros.
Position unpackPosition(int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {signed16(bits), signed16(bits >> 16)};
}

bool carriesPosition(unsigned int code) {
    return code != IM_DRAGX && code != IM_DRAGY && code != IM_WHEEL && code != IM_HWHEEL &&
           !isKeyEvent(code) && code != IM_CHAR;
}

bool isKeyEvent(unsigned int code) {
    return code == IM_KEYDOWN || code == IM_KEYUP || code == IM_KEYREPEAT;
}

// A code point past U+10FFFF or of a surrogate, which no event carries, is U+FFFD.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        codePoint = 0xFFFD;
    const auto byte = [&](std::uint32_t bits) { out += static_cast<char>(bits); };
    if (codePoint < 0x80) {
        byte(codePoint);
    } else if (codePoint < 0x800) {
        byte(0xC0 | codePoint >> 6);
        byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        byte(0xE0 | codePoint >> 12);
        byte(0x80 | (codePoint >> 6 & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    } else {
        byte(0xF0 | codePoint >> 18);
        byte(0x80 | (codePoint >> 12 & 0x3F));
        byte(0x80 | (codePoint >> 6 & 0x3F));
        byte(0x80 | (codePoint & 0x3F));
    }
}

void appendEventText(std::string& out, std::uint32_t tick, const SinkEvent& event) {
    const std::size_t start = out.size();
    appendf(out, "%10lu  ", static_cast<unsigned long>(tick));
    appendName(out, event.code);
    padTo(out, start + 30);
    appendValueText(out, event);
    if (event.modifiers == 0)
        return;
    padTo(out, std::max(start + 48, out.size() + 2)); // a key's value may be wider
    appendModifierList(out, event.modifiers);
}

void appendKeyText(std::string& out, std::uint32_t tick, const KeyChange& change) {
    const char* name = scanCodeName(change.code);
    appendf(out, "%10lu  %-16s  0x%02X", static_cast<unsigned long>(tick),
            change.down ? "key down" : "key up", static_cast<unsigned int>(change.code));
    if (name)
        appendf(out, " %s", name);
}

void appendEventJson(std::string& out, const PollReport& report, const SinkEvent& event) {
    appendJsonHead(out, report);
    appendName(out, event.code);
    appendf(out, "\",\"code\":%u,\"value\":%d", event.code, event.value);
    if (isKeyEvent(event.code)) {
        appendKeyJsonFields(out, event.value);
    } else if (event.code == IM_CHAR) {
        appendf(out, ",\"char\":%d,\"text\":\"", event.value);
        appendJsonText(out, static_cast<std::uint32_t>(event.value));
        out += "\"";
    } else if (carriesPosition(event.code)) {
        const Position p = unpackPosition(event.value);
        appendf(out, ",\"x\":%d,\"y\":%d", p.x, p.y);
    } else {
        const bool wheel = event.code == IM_WHEEL || event.code == IM_HWHEEL;
        appendf(out, wheel ? ",\"wheel\":%d" : ",\"delta\":%d", event.value);
    }
    appendJsonModifiers(out, event.modifiers);
    out += "}";
}

void appendKeyJson(std::string& out, const PollReport& report, const KeyChange& change) {
    const char* name = scanCodeName(change.code);
    appendJsonHead(out, report);
    appendf(out, "%s\",\"scan\":%u", change.down ? "key down" : "key up",
            static_cast<unsigned int>(change.code));
    if (name)
        appendf(out, ",\"name\":\"%s\"", name);
    out += "}";
}

} // namespace zorreplay
