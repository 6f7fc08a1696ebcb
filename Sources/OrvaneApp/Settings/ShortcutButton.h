#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Shortcuts/ShortcutPreferences.h"

namespace orvane {

/// The control of one shortcut row: a button showing the action's chord that opens a small
/// editor beside it, where a modifier combination and a key are picked from two lists (there
/// is no key recording), checked as they are picked, and saved through the preferences.
/// Nothing is written until Save succeeds. The preferences must outlive the body. Main thread
/// only.
struct ShortcutButton {
    using Action = KeyboardBindings::Action;
    using Chord = KeyboardBindings::Chord;

    Action action;
    ShortcutPreferences& preferences;
    /// The action's binding when the row was built; none: the shortcut is off.
    std::optional<Chord> current;
    /// Whether the settings window is on screen; the editor closes when it goes off.
    bool onScreen = true;

    /// The button's text for a chord: its modifiers' symbols and its key ("1–9" for the
    /// workspaces), or "Off".
    static std::string chordText(Action action, const std::optional<Chord>& chord);
    /// What the pending choice (`bits` 0: off) would be refused with; none when it is
    /// acceptable.
    static std::optional<std::string> validation(Action action, std::int64_t bits,
                                                 std::int64_t code,
                                                 const ShortcutPreferences& preferences);
    /// Whether Save may be pressed: an acceptable choice that differs from `current`.
    static bool canSave(Action action, std::int64_t bits, std::int64_t code,
                        const std::optional<Chord>& current,
                        const ShortcutPreferences& preferences);
    /// "shortcuts." and the action's case name.
    static std::string identifier(Action action);

    ui::Node node(ui::BuildContext& context) const;
};

}  // namespace orvane
