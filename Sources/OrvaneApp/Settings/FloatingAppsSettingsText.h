#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Settings/SettingsSnapshot.h"

namespace orvane {

/// The Floating Apps page's words, identifiers and the choices its picker leaves out, apart
/// from its view. Pure.
struct FloatingAppsSettingsText {
    static constexpr const char* caption =
        "Their windows open in the Floating group: one tabbed container, centred on the display "
        "you are using, sized to the app it shows, over a dimmed desktop. Click outside it or "
        "work in a tile and it steps away; open one of its apps again and it comes back. Also "
        "from a tab's right-click menu, the palette, or by voice: \u201calways float "
        "Calculator\u201d.";
    static constexpr const char* emptyTitle = "No floating apps yet";
    static constexpr const char* emptyDetail =
        "Settings, Calculator and other quick visits suit floating.";
    static constexpr const char* emptySymbol = "macwindow.on.rectangle";
    static constexpr const char* missingAppSymbol = "app.dashed";
    static constexpr const char* removeSymbol = "minus.circle.fill";
    static constexpr const char* add = "Add App";
    static constexpr const char* addIdentifier = "settings.floating.add";
    static constexpr const char* pickerAction = "Float";

    /// "Not on this computer" for an app without an install path; none otherwise.
    static std::optional<std::string> detail(const SettingsSnapshot::FloatingAppRow& app);
    /// The remove button's help: "Stop floating " and the app's name.
    static std::string removeHelp(const SettingsSnapshot::FloatingAppRow& app);
    /// "settings.floating.remove." and the app's name.
    static std::string removeIdentifier(const SettingsSnapshot::FloatingAppRow& app);
    /// The install paths the app picker leaves out: those of the listed apps that have one.
    static std::set<std::string> excludedPaths(
        const std::vector<SettingsSnapshot::FloatingAppRow>& apps);
};

}  // namespace orvane
