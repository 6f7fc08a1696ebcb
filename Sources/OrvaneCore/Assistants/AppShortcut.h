#pragma once

#include <string_view>
#include <vector>

namespace orvane {

/// One ready-made spoken entry of an action: phrases hold the application-name token where
/// the system puts the application's name when it matches speech.
struct AppShortcut {
    std::string_view intentTitle;  ///< the action's `title`
    std::vector<std::string_view> phrases;
    std::string_view shortTitle;
    std::string_view systemImageName;

    bool operator==(const AppShortcut&) const = default;
};

}  // namespace orvane
