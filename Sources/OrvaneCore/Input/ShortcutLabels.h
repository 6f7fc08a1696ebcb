#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

/// How chords are shown, as this desktop writes them ("Ctrl+Alt+Up", "Super+W"), and how
/// modifier masks of shortcuts (option 1, control 2, shift 4, command 8) map to and from the
/// platform's flag words. Option is Alt and command is Super here.
struct ShortcutLabels {
    /// "A"…"Z", "1"…"9", "Left" "Right" "Down" "Up"; "?" for any other code.
    static std::string label(std::int64_t code);
    /// "Ctrl" "Alt" "Shift" "Super" in that order, joined by "+", for the bits the mask holds;
    /// empty for 0.
    static std::string symbols(std::int64_t modifiers);
    /// The one display form of a chord: the modifiers' names, then the key's text, joined by
    /// "+" ("Ctrl+Alt+T"); the key alone without modifiers.
    static std::string chord(std::int64_t modifiers, std::string_view key);
    /// `chord` of the mask and `label`.
    static std::string text(std::int64_t code, std::int64_t modifiers);

    /// From an event's flags: option 0x80000, control 0x40000, shift 0x20000, command
    /// 0x100000; every other bit (caps lock, function key, keypad) is ignored.
    static std::int64_t modifiersFromEventFlags(std::uint64_t flags);
    /// The event flags a mask stands for (the inverse of `modifiersFromEventFlags`).
    static std::uint64_t eventFlags(std::int64_t modifiers);
    /// From Carbon modifier bits: command 0x100, shift 0x200, option 0x800, control 0x1000.
    static std::int64_t modifiersFromCarbon(std::int64_t bits);
};

}  // namespace orvane
