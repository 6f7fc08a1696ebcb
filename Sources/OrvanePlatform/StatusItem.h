#pragma once

#include <string>
#include <vector>

#include "MenuItem.h"

namespace orvane::platform {

/// What the program's status item shows: its button and the menu the button opens.
struct StatusItem {
    std::string title;
    std::string accessibilityLabel;
    std::string toolTip;
    /// As wide as its title needs (else a square item).
    bool variableLength = true;
    std::vector<MenuItem> menu;
};

}  // namespace orvane::platform
