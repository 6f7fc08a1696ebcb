#pragma once

#include <string>
#include <string_view>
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

    /// The menu's item with that title (separators never match); null when there is none.
    const MenuItem* item(std::string_view itemTitle) const {
        for (const auto& entry : menu)
            if (!entry.isSeparator && entry.title == itemTitle) return &entry;
        return nullptr;
    }
};

}  // namespace orvane::platform
