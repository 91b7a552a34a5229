/*
 * Turns names into codes and codes back into names by searching constant tables from the front.
 * The lookups by name share byName and the byte codes' lookups back share nameOf, each passing its
 * own table, so one word can have several codes: "a" is 0x41 as a virtual key and 0x1E as a scan
 * code. Event codes and modifier bits have tables and loops of their own, since their codes are
 * unsigned int and not a byte. The functions keep no state, so they can be called in any order.
 */
#include "KeyNames.h"

#include <TalUtil/KBManager.h>
#include <ZORDll/ZORInput.h>

#include <cctype>
#include <iterator>

namespace zorreplay {

namespace {

// A name here has to be lower case, because byName lowers the word it is given but compares the
// entry as it stands. It also has to be a string literal: nameOf hands out the view's data() as a
// C string and relies on the terminator behind it.
struct Named {
    std::string_view name;
    std::uint8_t code;
};

// Windows virtual-key codes. Codes with several names list the printed one first.
constexpr Named kVirtualKeys[] = {
    {"lbutton", 0x01},  {"rbutton", 0x02},  {"cancel", 0x03},    {"mbutton", 0x04},
    {"xbutton1", 0x05}, {"xbutton2", 0x06}, {"backspace", 0x08}, {"back", 0x08},
    {"tab", 0x09},      {"enter", 0x0D},    {"return", 0x0D},    {"shift", 0x10},
    {"ctrl", 0x11},     {"control", 0x11},  {"alt", 0x12},       {"menu", 0x12},
    {"pause", 0x13},    {"capslock", 0x14}, {"capital", 0x14},   {"esc", 0x1B},
    {"escape", 0x1B},   {"space", 0x20},    {"pageup", 0x21},    {"prior", 0x21},
    {"pagedown", 0x22}, {"next", 0x22},     {"end", 0x23},       {"home", 0x24},
    {"left", 0x25},     {"up", 0x26},       {"right", 0x27},     {"down", 0x28},
    {"insert", 0x2D},   {"delete", 0x2E},   {"0", 0x30},         {"1", 0x31},
    {"2", 0x32},        {"3", 0x33},        {"4", 0x34},         {"5", 0x35},
    {"6", 0x36},        {"7", 0x37},        {"8", 0x38},         {"9", 0x39},
    {"a", 0x41},        {"b", 0x42},        {"c", 0x43},         {"d", 0x44},
    {"e", 0x45},        {"f", 0x46},        {"g", 0x47},         {"h", 0x48},
    {"i", 0x49},        {"j", 0x4A},        {"k", 0x4B},         {"l", 0x4C},
    {"m", 0x4D},        {"n", 0x4E},        {"o", 0x4F},         {"p", 0x50},
    {"q", 0x51},        {"r", 0x52},        {"s", 0x53},         {"t", 0x54},
    {"u", 0x55},        {"v", 0x56},        {"w", 0x57},         {"x", 0x58},
    {"y", 0x59},        {"z", 0x5A},        {"lwin", 0x5B},      {"rwin", 0x5C},
    {"apps", 0x5D},     {"numpad0", 0x60},  {"numpad1", 0x61},   {"numpad2", 0x62},
    {"numpad3", 0x63},  {"numpad4", 0x64},  {"numpad5", 0x65},   {"numpad6", 0x66},
    {"numpad7", 0x67},  {"numpad8", 0x68},  {"numpad9", 0x69},   {"f1", 0x70},
    {"f2", 0x71},       {"f3", 0x72},       {"f4", 0x73},        {"f5", 0x74},
    {"f6", 0x75},       {"f7", 0x76},       {"f8", 0x77},        {"f9", 0x78},
    {"f10", 0x79},      {"f11", 0x7A},      {"f12", 0x7B},       {"numlock", 0x90},
    {"scroll", 0x91},   {"lshift", 0xA0},   {"rshift", 0xA1},    {"lctrl", 0xA2},
    {"lcontrol", 0xA2}, {"rctrl", 0xA3},    {"rcontrol", 0xA3},  {"lalt", 0xA4},
    {"lmenu", 0xA4},    {"ralt", 0xA5},     {"rmenu", 0xA5},
};

// DirectInput keyboard scan codes (the DIK_ names, lower case, with friendlier first names).
constexpr Named kScanCodes[] = {
    {"esc", 0x01},      {"escape", 0x01},   {"1", 0x02},         {"2", 0x03},
    {"3", 0x04},        {"4", 0x05},        {"5", 0x06},         {"6", 0x07},
    {"7", 0x08},        {"8", 0x09},        {"9", 0x0A},         {"0", 0x0B},
    {"minus", 0x0C},    {"equals", 0x0D},   {"backspace", 0x0E}, {"back", 0x0E},
    {"tab", 0x0F},      {"q", 0x10},        {"w", 0x11},         {"e", 0x12},
    {"r", 0x13},        {"t", 0x14},        {"y", 0x15},         {"u", 0x16},
    {"i", 0x17},        {"o", 0x18},        {"p", 0x19},         {"lbracket", 0x1A},
    {"rbracket", 0x1B}, {"enter", 0x1C},    {"return", 0x1C},    {"lctrl", 0x1D},
    {"lcontrol", 0x1D}, {"a", 0x1E},        {"s", 0x1F},         {"d", 0x20},
    {"f", 0x21},        {"g", 0x22},        {"h", 0x23},         {"j", 0x24},
    {"k", 0x25},        {"l", 0x26},        {"semicolon", 0x27}, {"apostrophe", 0x28},
    {"grave", 0x29},    {"lshift", 0x2A},   {"backslash", 0x2B}, {"z", 0x2C},
    {"x", 0x2D},        {"c", 0x2E},        {"v", 0x2F},         {"b", 0x30},
    {"n", 0x31},        {"m", 0x32},        {"comma", 0x33},     {"period", 0x34},
    {"slash", 0x35},    {"rshift", 0x36},   {"multiply", 0x37},  {"lalt", 0x38},
    {"lmenu", 0x38},    {"space", 0x39},    {"capslock", 0x3A},  {"capital", 0x3A},
    {"f1", 0x3B},       {"f2", 0x3C},       {"f3", 0x3D},        {"f4", 0x3E},
    {"f5", 0x3F},       {"f6", 0x40},       {"f7", 0x41},        {"f8", 0x42},
    {"f9", 0x43},       {"f10", 0x44},      {"numlock", 0x45},   {"scroll", 0x46},
    {"numpad7", 0x47},  {"numpad8", 0x48},  {"numpad9", 0x49},   {"subtract", 0x4A},
    {"numpad4", 0x4B},  {"numpad5", 0x4C},  {"numpad6", 0x4D},   {"add", 0x4E},
    {"numpad1", 0x4F},  {"numpad2", 0x50},  {"numpad3", 0x51},   {"numpad0", 0x52},
    {"decimal", 0x53},  {"f11", 0x57},      {"f12", 0x58},       {"numpadenter", 0x9C},
    {"rctrl", 0x9D},    {"rcontrol", 0x9D}, {"divide", 0xB5},    {"sysrq", 0xB7},
    {"ralt", 0xB8},     {"rmenu", 0xB8},    {"pause", 0xC5},     {"home", 0xC7},
    {"up", 0xC8},       {"pageup", 0xC9},   {"prior", 0xC9},     {"left", 0xCB},
    {"right", 0xCD},    {"end", 0xCF},      {"down", 0xD0},      {"pagedown", 0xD1},
    {"next", 0xD1},     {"insert", 0xD2},   {"delete", 0xD3},    {"lwin", 0xDB},
    {"rwin", 0xDC},     {"apps", 0xDD},
};

// The whole word has to match an entry, so an empty word or a mere prefix such as "numpad" finds
// nothing. Names do not repeat within a table, and aliases are separate entries with the same
// code.
template <std::size_t N>
std::optional<std::uint8_t> byName(const Named (&table)[N], std::string_view name) {
    // Room for the longest name in the tables, numpadenter with its 11 characters. A name of more
    // than 16 could be added to a table but would never be found.
    char lower[16];
    // Has to come before the copy, which writes one character of the buffer for each one of the
    // name.
    if (name.size() > sizeof lower)
        return std::nullopt;
    // tolower is defined for EOF and the values of an unsigned char. Where char is signed, a byte
    // such as 0xE9 would reach it as a negative number without the cast.
    for (std::size_t i = 0; i < name.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    const std::string_view wanted(lower, name.size());
    for (const Named& entry : table)
        if (entry.name == wanted)
            return entry.code;
    return std::nullopt;
}

// The first entry with the code wins, so the order of aliases decides what is printed: 0x1B gives
// "esc", not "escape". The pointer leads into a literal, so it stays valid and is not to be freed.
template <std::size_t N> const char* nameOf(const Named (&table)[N], std::uint8_t code) {
    for (const Named& entry : table)
        if (entry.code == code)
            return entry.name.data();
    return nullptr;
}

// Has a code wider than Named's byte. The name is a plain C string, as it is printed but not
// searched for.
struct EventName {
    unsigned int code;
    const char* name;
};

// Read by eventName alone, from code to name, so upper case does no harm here.
constexpr EventName kEventNames[] = {
    {IM_MOUSEMOVE, "IM_MOUSEMOVE"},
    {IM_LBUTTONDOWN, "IM_LBUTTONDOWN"},
    {IM_LBUTTONUP, "IM_LBUTTONUP"},
    {IM_LBUTTONDBLCLK, "IM_LBUTTONDBLCLK"},
    {IM_RBUTTONDOWN, "IM_RBUTTONDOWN"},
    {IM_RBUTTONDBLCLK, "IM_RBUTTONDBLCLK"},
    {IM_RBUTTONUP, "IM_RBUTTONUP"},
    {IM_MBUTTONDOWN, "IM_MBUTTONDOWN"},
    {IM_MBUTTONUP, "IM_MBUTTONUP"},
    {IM_DRAGX, "IM_DRAGX"},
    {IM_DRAGY, "IM_DRAGY"},
    {IM_WHEEL, "IM_WHEEL"},
    {IM_XBUTTON1DOWN, "IM_XBUTTON1DOWN"},
    {IM_XBUTTON1UP, "IM_XBUTTON1UP"},
    {IM_XBUTTON2DOWN, "IM_XBUTTON2DOWN"},
    {IM_XBUTTON2UP, "IM_XBUTTON2UP"},
    {IM_HWHEEL, "IM_HWHEEL"},
    {IM_KEYDOWN, "IM_KEYDOWN"},
    {IM_KEYUP, "IM_KEYUP"},
    {IM_KEYREPEAT, "IM_KEYREPEAT"},
    {IM_CHAR, "IM_CHAR"},
};

// The buttons of the window's messages, by their virtual keys' names.
constexpr Named kButtons[] = {{"lbutton", CKB_LBUTTON},
                              {"rbutton", CKB_RBUTTON},
                              {"mbutton", CKB_MBUTTON},
                              {"xbutton1", CKB_XBUTTON1},
                              {"xbutton2", CKB_XBUTTON2}};

} // namespace

// The order is the one appendModifierList writes the names in. The header declares the array with
// the same size, so a further modifier needs both numbers changed.
const ModifierName kModifierNames[6] = {
    {IMF_SHIFT, "shift"},     {IMF_CONTROL, "ctrl"},    {IMF_ALT, "alt"},
    {IMF_LBUTTON, "lbutton"}, {IMF_RBUTTON, "rbutton"}, {IMF_MBUTTON, "mbutton"},
};

// Does not read codes such as 0x41; KeyKind::code in the line parser handles those before it comes
// here.
std::optional<std::uint8_t> virtualKeyByName(std::string_view name) {
    return byName(kVirtualKeys, name);
}

// The numbers follow the keyboard's layout, not the characters: "1" is 0x02 here but 0x31 as a
// virtual key. Mouse buttons have no entry.
std::optional<std::uint8_t> scanCodeByName(std::string_view name) {
    return byName(kScanCodes, name);
}

// Gives the CKB_ constant, not the code kVirtualKeys has for the same name. Both are plain bytes,
// so the compiler does not notice when they are mixed up.
std::optional<std::uint8_t> buttonByName(std::string_view name) {
    return byName(kButtons, name);
}

// Reading a name and printing its code can change the spelling but not the key: "control" is read
// as 0x11 and printed as "ctrl".
const char* virtualKeyName(std::uint8_t vk) {
    return nameOf(kVirtualKeys, vk);
}

// Codes in the table's gaps, such as 0x54, give null, so a caller needs another way to print
// those.
const char* scanCodeName(std::uint8_t code) {
    return nameOf(kScanCodes, code);
}

const char* eventName(unsigned int code) {
    for (const EventName& entry : kEventNames)
        if (entry.code == code)
            return entry.name;
    return nullptr;
}

// Adds to what the string already holds and puts no space before the first name. Shift and alt
// together add "shift alt"; bits without an entry are passed over, and 0 adds nothing.
void appendModifierList(std::string& out, unsigned int modifiers) {
    // Stays empty until a name has been written, so a space comes only between two names,
    // whichever bit is the first one set.
    const char* separator = "";
    for (const ModifierName& modifier : kModifierNames) {
        if (!(modifiers & modifier.bit))
            continue;
        out += separator;
        out += modifier.name;
        separator = " ";
    }
}

} // namespace zorreplay
