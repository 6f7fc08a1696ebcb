#pragma once

#include <array>
#include <optional>
#include <string>

namespace orvane {

/// The Gestures page's words apart from its view: the takeover card's caption (the last
/// pass's error, else the default), the switch, its confirmation alert and the four gesture
/// rows. Pure.
struct GestureSettingsText {
    struct GestureRow {
        const char* title;
        const char* detail;
        const char* keyCap;
    };

    static constexpr const char* defaultCaption =
        "Off or Quit restores settings Tindra changed. If swipes were already free, Off only "
        "stops Tindra listening.";
    static constexpr const char* switchTitle = "Use four-finger swipes for Tindra";
    static constexpr const char* switchIdentifier = "settings.gestures.orvaneOwnsSwipes";
    static constexpr const char* confirmTitle = "Let Tindra change macOS gestures?";
    static constexpr const char* confirmMessage =
        "Tindra will disable conflicting trackpad swipes for Spaces, Mission Control and App "
        "Expos\u00e9, including three-finger swipes when three-finger drag is on. This restarts "
        "the Dock. Tindra restores your settings on quit and reapplies the changes on launch "
        "unless you change them or turn this off.";
    static constexpr const char* cancel = "Cancel";
    static constexpr const char* allow = "Allow";

    /// The last pass's error when there is one, else the default caption.
    static std::string caption(const std::optional<std::string>& error);
    /// The gesture card's rows in order; each but the last has a rule under it.
    static const std::array<GestureRow, 4>& rows();
};

}  // namespace orvane
