/*
 * Turns a menu key equivalent into a key name in two steps: an exact lookup in a fixed table, then
 * arithmetic on the UTF-8 bytes for function keys. What neither step recognises comes back
 * unchanged, so a caller gets no signal that a key was unknown.
 */
#include "KeyEquivalentName.h"

#include <array>
#include <utility>

namespace orvane::platform {

std::string keyEquivalentName(std::string_view key) {
    // The size must equal the number of rows: with fewer rows the array ends in empty pairs, and
    // an empty key would match one of them.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 38> names{{
        {"\uF700", "Up"},        {"\uF701", "Down"},  {"\uF702", "Left"},    {"\uF703", "Right"},
        {"\uF728", "Delete"},    {"\uF729", "Home"},  {"\uF72B", "End"},     {"\uF72C", "Page_Up"},
        {"\uF72D", "Page_Down"}, {"\r", "Return"},    {"\x03", "KP_Enter"},  {"\t", "Tab"},
        {" ", "space"},          {"\x1b", "Escape"},  {"\x7f", "BackSpace"}, {"\b", "BackSpace"},
        {",", "comma"},          {".", "period"},     {"/", "slash"},        {"\\", "backslash"},
        {";", "semicolon"},      {"'", "apostrophe"}, {"`", "grave"},        {"-", "minus"},
        {"=", "equal"},          {"+", "plus"},       {"[", "bracketleft"},  {"]", "bracketright"},
        {"?", "question"},       {"!", "exclam"},     {"#", "numbersign"},   {"*", "asterisk"},
        {"<", "less"},           {">", "greater"},    {":", "colon"},        {"@", "at"},
        {"&", "ampersand"},      {"_", "underscore"},
    }};
    for (const auto& [character, name] : names)
        if (key == character) return std::string(name);
    // The function keys' private-use characters, F1 (U+F704) to F35 (U+F726): three bytes
    // of UTF-8 each.
    if (key.size() == 3 && static_cast<unsigned char>(key[0]) == 0xEF) {
        // The three bytes carry 4, 6 and 6 payload bits. EF 9C 84 gives 0xF000 | 0x700 | 0x04 =
        // 0xF704, which becomes "F1".
        const unsigned code = (static_cast<unsigned char>(key[0]) & 0x0Fu) << 12 |
                              (static_cast<unsigned char>(key[1]) & 0x3Fu) << 6 |
                              (static_cast<unsigned char>(key[2]) & 0x3Fu);
        if (code >= 0xF704 && code <= 0xF726) return "F" + std::to_string(code - 0xF704 + 1);
    }
    return std::string(key);
}

}  // namespace orvane::platform
