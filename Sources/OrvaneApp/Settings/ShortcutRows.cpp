/*
 * Builds the list of shortcut rows and the closing row that restores the defaults. A watcher kept
 * in the context's state links the rows to their sources: it reports a change when the bindings
 * change or when a reread finds other reserved chords, and the build observes it. Bindings and
 * reserved chords are read from the preferences at each build and not stored here, so the rows
 * follow whatever the preferences hold.
 */
#include "Settings/ShortcutRows.h"

#include <algorithm>

#include "Settings/SettingsRow.h"
#include "Settings/ShortcutButton.h"
#include "Workspace.h"

namespace orvane {

using ui::Node;

namespace {

/// The preferences as an observable object of the rows: changed when the bindings are
/// published or a reread of the system's chords found others. Made when the rows appear,
/// which rereads them, and gone with the rows.
class Watch final : public ui::ObservableObject {
  public:
    // Both callbacks capture this, so the watch must keep its address; it lives behind a
    // unique_ptr and holds the subscriptions as members.
    Watch(ShortcutPreferences& preferences, platform::Workspace* workspace)
        : preferences_(preferences) {
        bindings_ = preferences.observe([this] { notifyChanged(); });
        if (workspace)
            activation_ = workspace->observe(
                platform::SystemEvent::didActivateApplication,
                [this, workspace](const platform::WorkspaceNote& note) {
                    // A note that names no application may still be ours.
                    if (!note.application || note.application->pid == workspace->ownPid())
                        refresh();
                });
        refresh();
    }

    void refresh() {
        // Must be a copy, which plain auto ensures: a reference into the preferences could change
        // with the refresh, and the comparison would then find no difference. A list that becomes
        // available or unavailable counts as a change too.
        const auto before = preferences_.reserved();
        preferences_.refresh();
        if (preferences_.reserved() != before) notifyChanged();
    }

  private:
    ShortcutPreferences& preferences_;
    platform::Subscription bindings_;
    platform::Subscription activation_;
};

}  // namespace

Node ShortcutRows::node(ui::BuildContext& context) const {
    // Made in the slot, not set as new state: the first build already reads what it read.
    const auto slot = context.state<std::shared_ptr<std::unique_ptr<Watch>>>(
        "shortcuts.watch", std::make_shared<std::unique_ptr<Watch>>());
    std::unique_ptr<Watch>& watch = *slot.get();
    // Later builds find the slot filled and keep the same watch, so the subscriptions are made
    // once and not at every build.
    if (!watch) watch = std::make_unique<Watch>(preferences, workspace);
    context.observe(*watch);
    const auto confirmReset = context.state<bool>("shortcuts.confirmReset", false);

    const KeyboardBindings& bindings = preferences.bindings();
    const auto& reserved = preferences.reserved();
    std::vector<Node> rows;
    for (auto action : KeyboardBindings::allCases) {
        // An action can have several chords, and one reserved chord is enough to mark it. Without
        // a list of reserved chords no action is marked, and the last row says that the check is
        // unavailable.
        const auto chords = bindings.chords(action);
        const bool clashes =
            reserved && std::any_of(chords.begin(), chords.end(),
                                    [&](const auto& chord) { return reserved->count(chord) > 0; });
        rows.push_back(
            Node(SettingsRow{
                     std::string(KeyboardBindings::title(action)),
                     clashes ? std::optional<std::string>(alsoReserved) : std::nullopt, true,
                     ShortcutButton{action, preferences, bindings.binding(action), onScreen}.node(
                         context)})
                .identifier("shortcuts.row." + std::string(KeyboardBindings::rawValue(action)))
                .accessibilityValue(clashes ? alsoReserved : ""));
    }
    ShortcutPreferences* shared = &preferences;
    // The button only raises the flag that the last row's dialog reads. It is disabled while the
    // bindings equal a default-constructed set, when there is nothing to restore.
    Node restore =
        Node::button("Restore Defaults\u2026", [confirmReset] { confirmReset.set(true); })
            .disabled(bindings == KeyboardBindings())
            .identifier("shortcuts.reset");
    // Cancel carries no action of its own; the last callback lowers the flag.
    rows.push_back(
        Node(SettingsRow{"Default shortcuts",
                         reserved ? std::nullopt : std::optional<std::string>(checkUnavailable),
                         false, std::move(restore)})
            .identifier("shortcuts.row.defaults")
            .accessibilityValue(reserved ? "" : checkUnavailable)
            .confirmationDialog("Restore all four keyboard shortcuts?", confirmReset.get(),
                                {{"Restore Defaults", [shared] { shared->restoreDefaults(); },
                                  false, "shortcuts.reset.restore"},
                                 {"Cancel", {}, true, "shortcuts.reset.cancel"}},
                                [confirmReset] { confirmReset.set(false); }));
    return Node::vstack(std::move(rows), ui::HorizontalAlignment::centre, 0);
}

}  // namespace orvane
