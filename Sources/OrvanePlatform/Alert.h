#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::platform {

enum class AlertStyle { informational, warning, critical };

/// A view of the caller's shown between the alert's texts and its buttons, at this size in
/// points. Only the toolkit that draws the alert knows how to show one (its own subclass
/// carries the view); elsewhere it is recorded and left out.
struct AlertAccessory {
    virtual ~AlertAccessory() = default;
    double width = 0, height = 0;
};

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
    /// A single-line text field (280 × 24) below the informative text, holding this text at
    /// first and taking the keyboard; none: no field.
    std::optional<std::string> textField;
    /// A check box under the buttons with this title (suppressing the alert next time is
    /// the caller's business); none: no check box.
    std::optional<std::string> suppressionTitle;
    /// Shown below the informative text (and the text field); null: none.
    std::shared_ptr<AlertAccessory> accessory;

    bool operator==(const Alert&) const = default;
};

/// The answer for the first button.
inline constexpr int alertFirstButtonReturn = 1000;

/// How an alert was answered: the button, the text field's text (empty without one) and the
/// suppression check box's state.
struct AlertAnswer {
    int response = alertFirstButtonReturn;
    std::string text;
    bool suppressed = false;

    bool operator==(const AlertAnswer&) const = default;
};

}  // namespace orvane::platform
