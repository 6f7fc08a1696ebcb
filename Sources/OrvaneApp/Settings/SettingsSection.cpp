/*
 * Maps each settings section to its text identifier, its colour and its page. The identifier works
 * both ways, as the reverse lookup compares against the forward mapping and needs no second table.
 * Page building subscribes the caller to the model, then hands the model and the build context to
 * the view for the chosen section. A new section needs an entry in each mapping, and in the list
 * of all sections if it is to be found by its text.
 */
#include "Settings/SettingsSection.h"

#include "Settings/AssistantSettings.h"
#include "Settings/CenterStageSettingsView.h"
#include "Settings/DisplaySettings.h"
#include "Settings/FloatingAppsSettings.h"
#include "Settings/GeneralSettings.h"
#include "Settings/GestureSettings.h"
#include "Settings/SettingsModel.h"
#include "Settings/VoiceSettings.h"

namespace orvane {

// Each text must stay unique, because the reverse lookup returns the first section that matches.
// The last section is answered after the switch, so every path returns a value.
std::string_view rawValue(SettingsSection section) {
    switch (section) {
        case SettingsSection::general:
            return "general";
        case SettingsSection::centerStage:
            return "centerStage";
        case SettingsSection::floatingApps:
            return "floatingApps";
        case SettingsSection::gestures:
            return "gestures";
        case SettingsSection::voice:
            return "voice";
        case SettingsSection::displays:
            return "displays";
        case SettingsSection::assistants:
            break;
    }
    return "assistants";
}

// The match is exact and case-sensitive: "voice" finds its section, while "Voice" and the empty
// string give none.
std::optional<SettingsSection> settingsSection(std::string_view raw) {
    for (SettingsSection section : allSettingsSections)
        if (rawValue(section) == raw) return section;
    return std::nullopt;
}

// Colours are given by name, not as fixed components. As in the text mapping, the assistants'
// value follows the switch.
ui::Paint tint(SettingsSection section) {
    switch (section) {
        case SettingsSection::general:
            return ui::Paint::named("systemGrayColor");
        case SettingsSection::centerStage:
            return ui::Paint::named("systemIndigoColor");
        case SettingsSection::floatingApps:
            return ui::Paint::named("systemTealColor");
        case SettingsSection::gestures:
            return ui::Paint::named("systemOrangeColor");
        case SettingsSection::voice:
            return ui::Paint::named("systemPinkColor");
        case SettingsSection::displays:
            return ui::Paint::named("systemBlueColor");
        case SettingsSection::assistants:
            break;
    }
    return ui::Paint::named("systemPurpleColor");
}

ui::Node content(SettingsSection section, SettingsModel& model, ui::BuildContext& context) {
    // Observed before a page is chosen, so a model change rebuilds the caller whichever section is
    // showing.
    context.observe(model);
    // Every branch tags its page with the section's text identifier, which gives each page an
    // identity of its own when the selection changes.
    if (section == SettingsSection::centerStage)
        return CenterStageSettingsView{model}.body(context).id("centerStage");
    if (section == SettingsSection::assistants)
        return AssistantSettings{model}.body(context).id("assistants");
    if (section == SettingsSection::floatingApps)
        return FloatingAppsSettings{model}.body(context).id("floatingApps");
    if (section == SettingsSection::displays)
        return DisplaySettings{model}.body(context).id("displays");
    if (section == SettingsSection::voice) return VoiceSettings{model}.body(context).id("voice");
    // The identifier is copied into a string here because the mapping returns only a view; the
    // result is "general", in line with the literals in the other branches.
    if (section == SettingsSection::general)
        return GeneralSettings{model}.body(context).id(std::string(rawValue(section)));
    if (section == SettingsSection::gestures)
        return GestureSettings{model}.body(context).id("gestures");
    // Each page comes with its own change; until then the section shows an empty page.
    return ui::Node::empty().id(std::string(rawValue(section)));
}

}  // namespace orvane
