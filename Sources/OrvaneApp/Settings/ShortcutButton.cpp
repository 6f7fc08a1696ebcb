/*
 * Builds the button of one shortcut and, while its editing flag is set, the editor shown beside
 * it. The pending choice lives in the context's state as two integers, a modifier mask and a key
 * code, where a mask of 0 means off. Pressing the button loads both from the stored chord, the
 * pickers change them, and each build with the editor open checks them for the message line and
 * the Save button. Only Save passes the choice to the preferences; the checks run on a copy of the
 * bindings.
 */
#include "Settings/ShortcutButton.h"

#include "Declarative/PopUpPicker.h"
#include "Input/ShortcutLabels.h"
#include "Settings/SettingsPresentation.h"

namespace orvane {

using ui::Node;

namespace {

// The mask alone decides: with 0 there is no chord, even though the code still holds a key. The
// chord takes the code first while the parameters start with the mask; both are 64-bit integers,
// so a swap would compile.
std::optional<KeyboardBindings::Chord> pending(std::int64_t bits, std::int64_t code) {
    if (bits == 0) return std::nullopt;
    return KeyboardBindings::Chord{code, bits};
}

// Picker tags are text, so masks and codes travel as decimal strings, which number turns back.
std::string decimal(std::int64_t value) {
    return std::to_string(value);
}

// Gives a value only when nothing follows the number: "18" yields 18, while "18x" stops after two
// characters and yields none. stoll throws on text without a number and on one out of range; both
// end as none.
std::optional<std::int64_t> number(const std::string& text) {
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        if (used == text.size()) return value;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

// Also the prefix of the state keys and of the editor's control identifiers, which keeps the
// actions' editors apart.
std::string ShortcutButton::identifier(Action action) {
    return "shortcuts." + std::string(KeyboardBindings::rawValue(action));
}

std::string ShortcutButton::chordText(Action action, const std::optional<Chord>& chord) {
    if (!chord) return "Off";
    // The workspaces shortcut covers a run of number keys, so its text uses the chord's modifiers
    // and ignores its code.
    if (action == Action::workspaces) return ShortcutLabels::chord(chord->modifiers, "1\u20139");
    return ShortcutLabels::text(chord->code, chord->modifiers);
}

std::optional<std::string> ShortcutButton::validation(Action action, std::int64_t bits,
                                                      std::int64_t code,
                                                      const ShortcutPreferences& preferences) {
    // A copy, so that the trial assignment applies the real rules without changing the shared
    // bindings.
    KeyboardBindings copy = preferences.bindings();
    // Without a list of reserved chords the choice is tried against an empty set, so a missing
    // list does not by itself block saving.
    const auto& reserved = preferences.reserved();
    auto assigned =
        copy.assign(action, pending(bits, code), reserved ? *reserved : std::set<Chord>{});
    if (assigned) return std::nullopt;
    const auto& conflict = assigned.error();
    if (const auto* system = std::get_if<KeyboardBindings::Conflict::System>(&conflict.value))
        return ShortcutLabels::text(system->chord.code, system->chord.modifiers) +
               " is taken by another program.";
    return conflict.errorDescription();
}

// Turning the shortcut off is a change only if a chord is stored, and it is tested apart because
// the code has no meaning then. Otherwise a different key or a different mask is enough; picking
// the stored pair again leaves Save disabled.
bool ShortcutButton::canSave(Action action, std::int64_t bits, std::int64_t code,
                             const std::optional<Chord>& current,
                             const ShortcutPreferences& preferences) {
    if (validation(action, bits, code, preferences)) return false;
    if (bits == 0) return current.has_value();
    return !(current && *current == Chord{code, bits});
}

Node ShortcutButton::node(ui::BuildContext& context) const {
    const std::string id = identifier(action);
    const auto editing = context.state<bool>(id + ".editing", false);
    const auto bits = context.state<std::int64_t>(id + ".bits", 0);
    // The initial code is never edited as such: a press of the button overwrites it before the
    // editor opens.
    const auto code = context.state<std::int64_t>(id + ".code", 18);
    const auto failure = context.state<std::optional<std::string>>(id + ".failure", std::nullopt);
    if (leftTheScreen(context, id + ".onScreen", onScreen)) editing.set(false);

    const std::string text = chordText(action, current);
    std::optional<Node> editor;
    if (editing.get()) {
        // The Save action keeps the action by value and the preferences by address, because it
        // runs after this build and the button object may be gone by then.
        const Action edited = action;
        ShortcutPreferences* shared = &preferences;
        // The tag "0" becomes the mask that pending reads as no chord, so Off needs no flag of its
        // own.
        std::vector<ui::PopUpPicker::Choice> masks{{"0", "Off"}};
        for (std::int64_t mask : KeyboardBindings::modifierChoices)
            masks.push_back({decimal(mask), ShortcutPreferences::symbols(mask)});
        // Makes a handler that writes a picked tag into the given state; a tag that is not a
        // number leaves the earlier value in place.
        auto choose = [](const ui::ViewState<std::int64_t>& into) {
            return [into](const std::string& tag) {
                if (auto value = number(tag)) into.set(*value);
            };
        };
        std::vector<Node> pickers{
            ui::PopUpPicker{id + ".modifiers", "", masks, decimal(bits.get()), choose(bits), 170}
                .body()};
        // There is no key to choose for the workspaces. The code loaded when the editor opened
        // stays as it is and still goes through the checks and into Save.
        if (action == Action::workspaces) {
            pickers.push_back(Node::text("1\u20139").frame(70, std::nullopt));
        } else {
            std::vector<ui::PopUpPicker::Choice> keys;
            for (std::int64_t key : KeyboardBindings::keys())
                keys.push_back({decimal(key), ShortcutPreferences::label(key)});
            pickers.push_back(ui::PopUpPicker{id + ".key", "", keys, decimal(code.get()),
                                              choose(code), 90, bits.get() == 0}
                                  .body());
        }
        // The message line: what the choice would be refused with, else the last failure,
        // else the hint.
        Node message;
        const auto refused = validation(action, bits.get(), code.get(), preferences);
        if (refused || failure.get()) {
            message = Node::label(refused ? *refused : *failure.get(), "exclamationmark.triangle")
                          .foreground(ui::Paint::named("systemOrangeColor"));
        } else {
            message = Node::text(action == Action::workspaces
                                     ? "Numbers without a workspace still go to the active app."
                                     : "Keys follow physical positions on a US keyboard.",
                                 ui::TextFont::styled(ui::TextStyle::callout))
                          .foreground(ui::Paint::secondary());
        }
        const bool saves = canSave(action, bits.get(), code.get(), current, preferences);
        Node save = Node::button("Save",
                                 [edited, shared, bits, code, editing, failure] {
                                     // The choice is read from the state at the press. The
                                     // preferences may still refuse what the check let through;
                                     // the editor then stays open and shows the error.
                                     auto applied =
                                         shared->apply(edited, pending(bits.get(), code.get()));
                                     if (applied)
                                         editing.set(false);
                                     else
                                         failure.set(applied.error().errorDescription());
                                 })
                        .keyboardShortcutDefault()
                        .disabled(!saves)
                        .identifier(id + ".save");
        editor =
            Node::vstack({Node::text(std::string(KeyboardBindings::title(action)),
                                     ui::TextFont::styled(ui::TextStyle::headline)),
                          Node::hstack(std::move(pickers), ui::VerticalAlignment::centre, 8),
                          message.identifier(id + ".message"),
                          Node::hstack({Node::spacer(),
                                        Node::button("Cancel", [editing] { editing.set(false); })
                                            .keyboardShortcutCancel()
                                            .identifier(id + ".cancel"),
                                        std::move(save)},
                                       ui::VerticalAlignment::centre, 8)},
                         ui::HorizontalAlignment::leading, 12)
                .padding(16)
                .frame(300, std::nullopt, ui::Alignment::topLeading());
    }

    ui::TextFont digits = ui::TextFont::styled(ui::TextStyle::body);
    digits.monospacedDigits = true;
    const std::optional<Chord> stored = current;
    const Action pressed = action;
    return Node::button(
               Node::text(text, digits)
                   .multilineAlignment(ui::TextAlignment::centred)
                   .frame(ui::Node::Frame{std::nullopt, std::nullopt, 66, std::nullopt,
                                          std::nullopt, std::nullopt, ui::Alignment::centre()}),
               [stored, pressed, editing, bits, code, failure] {
                   // Each press starts again from the stored chord, so a choice dropped by Cancel
                   // and an old failure do not return. The editor is opened last, once the choice
                   // is loaded.
                   failure.set(std::nullopt);
                   bits.set(stored ? stored->modifiers : 0);
                   // A shortcut that is off opens with a mask of 0 but with the key of its default
                   // binding, so turning it on again may need no more than a pick of modifiers.
                   const auto fallback = KeyboardBindings().binding(pressed);
                   code.set(stored ? stored->code : fallback ? fallback->code : 18);
                   editing.set(true);
               })
        .identifier(id)
        .accessibilityLabel("Edit " + std::string(KeyboardBindings::title(action)) + " shortcut")
        .accessibilityValue(text)
        .popover(
            std::move(editor), [editing] { editing.set(false); }, ui::Edge::trailing);
}

}  // namespace orvane
