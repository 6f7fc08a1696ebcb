#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvane::platform {

/// One entry of a menu this program shows. The action runs on the main thread when the user
/// chooses the item; a separator has neither title nor action.
struct MenuItem {
    std::string title;
    std::function<void()> action;
    /// The key that chooses the item while its menu is open ("q"); empty for none.
    std::string keyEquivalent;
    /// The modifier flags held with the key equivalent (`ModifierFlag` bits); 0 for none.
    std::uint64_t keyEquivalentModifierMask = 0;
    /// The system symbol shown beside the title.
    std::optional<std::string> symbolName;
    bool isSeparator = false;

    static MenuItem separator() {
        MenuItem item;
        item.isSeparator = true;
        return item;
    }
};

}  // namespace orvane::platform
