/*
 * Builds one page from what the model holds at that moment, and observes the model so that a
 * change builds it again. The snapshot's permission flags choose each badge and whether the retry
 * row appears, while the switches read the model's own settings. Taps and switches run later, long
 * after the build: they go out through the model's services, actions or setters, and come back as
 * a model change.
 */
#include "Settings/GeneralSettings.h"

#include "ScreenCapture.h"
#include "Settings/KeyCap.h"
#include "Settings/PermissionBadge.h"
#include "Settings/SettingsCard.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsRow.h"
#include "Settings/ShortcutRows.h"
#include "Settings/SupportReportCard.h"
#include "Workspace.h"

namespace orvane {

using ui::Node;

std::string GeneralSettings::talkKeyText(VoiceTrigger trigger) {
    if (trigger == VoiceTrigger::off) return "Off";
    // The escape takes exactly four hex digits, so it ends before the 2, which is an ordinary
    // character.
    return std::string(label(trigger)) + " \u00D72";
}

// With the accessibility location the first colon is at index 25, and the letters, hyphen and dot
// before it all pass, so the workspace is asked for a handler. "/tmp/a:b" stops at its first
// character, and "1a:b" does too, because a digit may follow the first letter but not replace it.
void GeneralSettings::open(platform::Workspace* workspace, const std::string& location) {
    // A URL begins with its scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
    const std::size_t colon = location.find(':');
    auto schemeCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
    };
    // The order matters: location[0] is read only once a colon has been found beyond index 0, so
    // an empty text never gets that far.
    if (!workspace || colon == std::string::npos || colon == 0 ||
        !((location[0] >= 'a' && location[0] <= 'z') || (location[0] >= 'A' && location[0] <= 'Z')))
        return;
    for (std::size_t i = 0; i < colon; ++i)
        if (!schemeCharacter(location[i])) return;
    const auto application = workspace->applicationPathToOpen(location);
    // Without a handling application the tap ends quietly; nothing is reported to the caller.
    if (!application) return;
    workspace->openURLs({location}, *application, {}, {});
}

Node GeneralSettings::body(ui::BuildContext& context) const {
    context.observe(model);
    return Node::vstack(
        {permissions(), layout(), shortcuts(context), SupportReportCard{model}.node(context)},
        ui::HorizontalAlignment::leading, 18);
}

Node GeneralSettings::permissions() const {
    const SettingsSnapshot& snapshot = model.snapshot.get();
    // The handlers capture this pointer and not the page, which is a small value that may be gone
    // by the time of a tap. This is why the model has to outlive the body.
    SettingsModel* target = &model;
    std::vector<Node> rows;
    rows.push_back(SettingsRow{
        "Accessibility", "Required to arrange windows.", true,
        Node(PermissionBadge{snapshot.accessibility,
                             [target] { open(target->services.workspace, accessibilityLocation); }})
            .identifier("settings.general.accessibility")});
    // Without Accessibility the badge says it all, whatever the tap does.
    if (snapshot.accessibility && !snapshot.shortcutsReady)
        rows.push_back(
            SettingsRow{"Keyboard shortcuts unavailable",
                        "Try again, or quit and reopen Tindra to finish enabling access.", true,
                        Node::button("Retry", [target] {
                            // The retry comes before the refresh, so the refresh can pick up its
                            // effect and drop this row. The actions may be gone, and then only the
                            // refresh runs.
                            if (auto actions = target->actions()) actions->settingsRetryShortcuts();
                            target->refresh();
                        }).identifier("settings.general.retryShortcuts")});
    rows.push_back(SettingsRow{
        "Screen Recording",
        "Optional. Show window previews instead of app icons in Overview and swipes.", false,
        Node(PermissionBadge{snapshot.screenRecording,
                             [target] {
                                 // The result of the request is dropped on purpose: the settings
                                 // location opens whether access was given, refused or could not
                                 // be asked for.
                                 if (auto* capture = target->services.screenCapture)
                                     (void)capture->requestAccess();
                                 open(target->services.workspace, screenRecordingLocation);
                             }})
            .identifier("settings.general.screenRecording")});
    return SettingsCard{"Only Accessibility is required to manage windows.",
                        Node::vstack(std::move(rows), ui::HorizontalAlignment::centre, 0)};
}

Node GeneralSettings::layout() const {
    // Both switches show the model's value at build time and hand the new one to its setter;
    // nothing is kept here in between.
    SettingsModel* target = &model;
    return SettingsCard{
        "In Tindra\u2019s status menu, choose Layouts \u203A Previous Session to return to the "
        "layout before "
        "your last restart. For named layouts, choose Layouts \u203A Restore Layout.",
        Node::vstack(
            {SettingsRow{"Save layout automatically",
                         "Every workspace's windows, tiles and tabs, saved as they change.", true,
                         Node::toggle(model.autosavesLayout(),
                                      [target](bool on) { target->setAutosavesLayout(on); })
                             .identifier("settings.general.autosave")},
             SettingsRow{"Ask before closing a group",
                         "The close button at a tab bar's left end closes every window in it.",
                         false,
                         Node::toggle(model.confirmsGroupClose(),
                                      [target](bool on) { target->setConfirmsGroupClose(on); })
                             .identifier("settings.general.confirmGroupClose")}},
            ui::HorizontalAlignment::centre, 0)};
}

Node GeneralSettings::shortcuts(ui::BuildContext& context) const {
    std::vector<Node> rows{SettingsRow{
        "Command palette", "Double-tap the talk key.", true,
        Node(KeyCap{talkKeyText(model.voiceTrigger())}).identifier("settings.general.paletteKey")}};
    // The editor's rows need the shortcuts service; without it the card holds the palette row
    // alone. The on-screen flag is passed as its value at this build.
    if (model.services.shortcuts)
        rows.push_back(ShortcutRows{*model.services.shortcuts, model.services.workspace,
                                    model.isOnScreen.get()}
                           .node(context));
    return SettingsCard{
        "Click a shortcut to edit or turn it off. Tindra checks its own shortcuts "
        "and the keys other programs have taken on the X server, not every app\u2019s own.",
        Node::vstack(std::move(rows), ui::HorizontalAlignment::centre, 0)};
}

}  // namespace orvane
