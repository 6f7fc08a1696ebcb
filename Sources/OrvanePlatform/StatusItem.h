#pragma once

#include <memory>
#include <string>

#include "Menu.h"

namespace orvane::platform {

/// What the program's status item shows: its button and the menu the button opens. The
/// tray runs the menu's `needsUpdate` at every opening, so the menu may start empty and be
/// filled from the model each time.
struct StatusItem {
    std::string title;
    std::string accessibilityLabel;
    std::string toolTip;
    /// As wide as its title needs (else a square item).
    bool variableLength = true;
    std::shared_ptr<Menu> menu;
};

}  // namespace orvane::platform
