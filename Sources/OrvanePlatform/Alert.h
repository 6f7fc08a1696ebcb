#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

enum class AlertStyle { informational, warning, critical };

/// A modal alert. The answer of `SystemUI::runModalAlert` is 1000 + the index of the
/// button chosen ("OK" alone when `buttons` is empty, answering 1000).
struct Alert {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;
    AlertStyle style = AlertStyle::warning;
    /// The alert window's level, when the caller sets one.
    std::optional<int> windowLevel;
    /// Activate this application before showing it.
    bool activateFirst = false;

    bool operator==(const Alert&) const = default;
};

/// The answer for the first button.
inline constexpr int alertFirstButtonReturn = 1000;

}  // namespace orvane::platform
