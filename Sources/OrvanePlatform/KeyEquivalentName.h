#pragma once

#include <string>
#include <string_view>

namespace orvane::platform {

/// The name of a menu item's key equivalent as the desktop's key names spell it (the X
/// keysym names that menu hosts and toolkits parse): "Up", "Down", "Left", "Right" for the
/// arrow keys' private-use characters, "Return", "Tab", "space", "Escape", "BackSpace",
/// "Delete", "F1"…, and "comma", "period"… for punctuation. A letter or digit is itself; any
/// other key is passed on as it is. Pure.
std::string keyEquivalentName(std::string_view keyEquivalent);

}  // namespace orvane::platform
