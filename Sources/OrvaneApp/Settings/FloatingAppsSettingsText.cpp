/*
 * Turns a listed app's install path and name into the words of its row, and the whole list into
 * the paths the picker leaves out.
 */
#include "Settings/FloatingAppsSettingsText.h"

namespace orvane {

std::optional<std::string> FloatingAppsSettingsText::detail(
    const SettingsSnapshot::FloatingAppRow& app) {
    if (app.path) return std::nullopt;
    return "Not on this computer";
}

std::string FloatingAppsSettingsText::removeHelp(const SettingsSnapshot::FloatingAppRow& app) {
    return "Stop floating " + app.name;
}

std::string FloatingAppsSettingsText::removeIdentifier(
    const SettingsSnapshot::FloatingAppRow& app) {
    return "settings.floating.remove." + app.name;
}

std::set<std::string> FloatingAppsSettingsText::excludedPaths(
    const std::vector<SettingsSnapshot::FloatingAppRow>& apps) {
    // A set keeps a path shared by two rows once; no rows, or none with a path, give an empty set.
    std::set<std::string> paths;
    for (const auto& app : apps)
        if (app.path) paths.insert(*app.path);
    return paths;
}

}  // namespace orvane
