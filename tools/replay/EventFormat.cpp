/*
 * Builds the text and JSON forms of sink events and key changes by appending to the caller's
 * string, without a newline. Both forms share the same name lookup and position unpacking, and
 * carriesPosition decides whether a value is shown as two coordinates or as one delta. Text lines
 * are padded into columns, while JSON objects start from a common head that each caller has to
 * complete.
 */
#include "EventFormat.h"

#include "Appendf.h"
#include "KeyNames.h"

namespace zorreplay {

namespace {

// Sign-extends the low 16 bits: 0xFFFF becomes 65535 - 65536 = -1, while 0x7FFF stays 32767.
int signed16(std::uint32_t bits) {
    const int low = static_cast<int>(bits & 0xFFFFu);
    return low >= 0x8000 ? low - 0x10000 : low;
}

// The value column: the position, or the signed delta.
void appendValueText(std::string& out, const SinkEvent& event) {
    if (carriesPosition(event.code)) {
        const Position p = unpackPosition(event.value);
        appendf(out, "(%d, %d)", p.x, p.y);
    } else {
        // Zero has its own format because %+d would print it as "+0".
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
    return code != IM_DRAGX && code != IM_DRAGY && code != IM_WHEEL && code != IM_HWHEEL;
}

void appendEventText(std::string& out, std::uint32_t tick, const SinkEvent& event) {
    const std::size_t start = out.size();
    appendf(out, "%10lu  ", static_cast<unsigned long>(tick));
    appendName(out, event.code);
    // 10 characters of tick, 2 spaces and 18 for the name. Counted from start, since the string
    // may already hold earlier lines.
    padTo(out, start + 30);
    appendValueText(out, event);
    if (event.modifiers == 0)
        return;
    padTo(out, start + 48);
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
    if (carriesPosition(event.code)) {
        const Position p = unpackPosition(event.value);
        appendf(out, ",\"x\":%d,\"y\":%d", p.x, p.y);
    } else {
        const bool wheel = event.code == IM_WHEEL || event.code == IM_HWHEEL;
        // The property name tells a wheel turn from a drag, as both are plain deltas.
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
