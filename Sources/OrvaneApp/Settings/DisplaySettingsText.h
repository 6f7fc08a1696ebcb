#pragma once

#include <string>

namespace orvane {

/// The Displays page's words and control identifiers, apart from its view: one card per
/// display (its mode with the detail that follows it, and the Freeze switch), then the way
/// into App Pins. Pure.
struct DisplaySettingsText {
    static constexpr const char* tiled = "Tiled";
    static constexpr const char* floating = "Floating";
    static constexpr const char* freezeTitle = "Freeze";
    static constexpr const char* freezeDetail =
        "Stays exactly as it is while the other displays switch workspace. Unfreeze it, or use "
        "its Freeze switch in the Overview, to see this workspace here.";
    static constexpr const char* appPinsTitle = "App pins";
    static constexpr const char* appPinsDetail =
        "Apps whose windows always open on the workspace you choose.";
    static constexpr const char* manage = "Manage\u2026";
    static constexpr const char* manageIdentifier = "settings.displays.appPins.manage";

    /// "Windows are tiled and tabbed." or "Windows float freely.".
    static std::string modeDetail(bool tiled);
    /// "settings.display." + the display's UUID + ".mode".
    static std::string modeIdentifier(const std::string& displayUUID);
    /// "settings.display." + the display's UUID + ".frozen".
    static std::string frozenIdentifier(const std::string& displayUUID);
};

}  // namespace orvane
