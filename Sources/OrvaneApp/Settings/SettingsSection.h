#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Declarative/DeclarativeHost.h"
#include "Declarative/Node.h"
#include "Declarative/Paint.h"

namespace orvane {

class SettingsModel;

/// The settings window's seven pages in sidebar order. The raw value (the case name) is how
/// a page is named from outside: a stored selection, a request to open a page.
enum class SettingsSection {
    general,
    centerStage,
    floatingApps,
    gestures,
    voice,
    displays,
    assistants
};

inline constexpr std::array<SettingsSection, 7> allSettingsSections{
    SettingsSection::general,   SettingsSection::centerStage, SettingsSection::floatingApps,
    SettingsSection::gestures,  SettingsSection::voice,       SettingsSection::displays,
    SettingsSection::assistants};

std::string_view rawValue(SettingsSection section);
/// The section of a raw value, exact and case-sensitive; none for any other text.
std::optional<SettingsSection> settingsSection(std::string_view raw);
/// The section's named system colour, for its sidebar tile.
ui::Paint tint(SettingsSection section);
/// The section's page over `model`, which the page observes. A page that is not built yet
/// is empty.
ui::Node content(SettingsSection section, SettingsModel& model, ui::BuildContext& context);

}  // namespace orvane
