#pragma once

#include <string_view>
#include <vector>

#include "Assistants/AppShortcut.h"

namespace orvane {

/// The App Shortcuts the program publishes, as data: there is no Shortcuts host on this
/// platform to register them with. The desktop-state action has none; it is reachable only
/// from the Shortcuts editor.
struct OrvaneShortcuts {
    /// The placeholder in a phrase that stands for the application's name.
    static constexpr std::string_view applicationNameToken = "${applicationName}";

    /// In the order they are offered.
    static const std::vector<AppShortcut>& appShortcuts();
};

}  // namespace orvane
