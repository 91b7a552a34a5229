// Names of virtual keys, DirectInput scan codes, event codes and modifier bits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorreplay {

// Looks a name up, ignoring case. Codes are named by the first of their names.
std::optional<std::uint8_t> virtualKeyByName(std::string_view name);
std::optional<std::uint8_t> scanCodeByName(std::string_view name);
// A mouse button's CKB_ bit: lbutton, rbutton, mbutton, xbutton1, xbutton2.
std::optional<std::uint8_t> buttonByName(std::string_view name);

// The printed name of a code, or null when it has none.
const char* virtualKeyName(std::uint8_t vk);
const char* scanCodeName(std::uint8_t code);

// "IM_LBUTTONDOWN" and so on, or null for a code the module does not send.
const char* eventName(unsigned int code);

// The IMF_ bits by name, keys first: shift ctrl alt lbutton rbutton mbutton.
struct ModifierName {
    unsigned int bit;
    const char* name;
};
extern const ModifierName kModifierNames[6];

// Appends the names of the bits set, separated by spaces.
void appendModifierList(std::string& out, unsigned int modifiers);

} // namespace zorreplay
