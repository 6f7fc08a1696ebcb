/*
 * Turns key codes and modifier masks into display text, and translates masks between the shortcut
 * form and two platform bit layouts. Key names are found by position in the tables of
 * KeyboardBindings, so labels follow the codes that bindings accept. The text functions stack up,
 * with text joining what label and symbols produce through chord. The conversions test one bit at
 * a time and drop whatever they do not know.
 */
#include "Input/ShortcutLabels.h"

#include <algorithm>
#include <utility>

#include "Input/KeyboardBindings.h"

namespace orvane {

namespace {

// These values are part of the stored chords, so they must not be renumbered.
constexpr std::int64_t option = 1, control = 2, shift = 4, command = 8;

}  // namespace

std::string ShortcutLabels::label(std::int64_t code) {
    const auto& letters = KeyboardBindings::letters;
    // The index gives the letter, so the table must stay in alphabetical order: code 17 is at
    // index 19, which is "T".
    if (auto it = std::find(letters.begin(), letters.end(), code); it != letters.end())
        return std::string(1, static_cast<char>('A' + (it - letters.begin())));
    const auto& digits = KeyboardBindings::digits;
    if (auto it = std::find(digits.begin(), digits.end(), code); it != digits.end())
        return std::string(1, static_cast<char>('1' + (it - digits.begin())));
    switch (code) {
        case KeyboardBindings::leftArrow:
            return "Left";
        case KeyboardBindings::rightArrow:
            return "Right";
        case KeyboardBindings::downArrow:
            return "Down";
        case KeyboardBindings::upArrow:
            return "Up";
        default:
            return "?";
    }
}

std::string ShortcutLabels::symbols(std::int64_t modifiers) {
    std::string out;
    // The order of this list, not the bit values, sets the order of the names: mask 3 gives
    // "Ctrl+Alt".
    for (const auto& [bit, name] : {std::pair{control, "Ctrl"}, std::pair{option, "Alt"},
                                    std::pair{shift, "Shift"}, std::pair{command, "Super"}}) {
        if (!(modifiers & bit)) continue;
        if (!out.empty()) out += '+';
        out += name;
    }
    return out;
}

std::string ShortcutLabels::chord(std::int64_t modifiers, std::string_view key) {
    std::string out = symbols(modifiers);
    // The separator is added only between two non-empty parts, so neither a bare key nor bare
    // modifiers get a stray "+".
    if (!out.empty() && !key.empty()) out += '+';
    out += key;
    return out;
}

std::string ShortcutLabels::text(std::int64_t code, std::int64_t modifiers) {
    return chord(modifiers, label(code));
}

std::int64_t ShortcutLabels::modifiersFromEventFlags(std::uint64_t flags) {
    std::int64_t mask = 0;
    if (flags & 0x80000) mask |= option;
    if (flags & 0x40000) mask |= control;
    if (flags & 0x20000) mask |= shift;
    if (flags & 0x100000) mask |= command;
    return mask;
}

// Must mirror modifiersFromEventFlags bit for bit: mask 3 becomes 0xC0000, which converts back to
// 3.
std::uint64_t ShortcutLabels::eventFlags(std::int64_t modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & option) flags |= 0x80000;
    if (modifiers & control) flags |= 0x40000;
    if (modifiers & shift) flags |= 0x20000;
    if (modifiers & command) flags |= 0x100000;
    return flags;
}

// Carbon's bits differ from the event flags, so the two kinds of word must not be mixed: 0x1800
// here is option and control, mask 3.
std::int64_t ShortcutLabels::modifiersFromCarbon(std::int64_t bits) {
    std::int64_t mask = 0;
    if (bits & 0x100) mask |= command;
    if (bits & 0x200) mask |= shift;
    if (bits & 0x800) mask |= option;
    if (bits & 0x1000) mask |= control;
    return mask;
}

}  // namespace orvane
