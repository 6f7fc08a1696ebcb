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
    static constexpr const char* confirmTitle = "Let Tindra use four-finger swipes?";
    static constexpr const char* confirmMessage =
        "Four-finger swipes on your touchpad will switch workspaces and open the Overview. "
        "No desktop setting is changed and nothing restarts; turn this off to leave the swipes "
        "alone.";
    static constexpr const char* cancel = "Cancel";
    static constexpr const char* allow = "Allow";

    /// The last pass's error when there is one, else the default caption.
    static std::string caption(const std::optional<std::string>& error);
    /// The gesture card's rows in order; each but the last has a rule under it.
    static const std::array<GestureRow, 4>& rows();
};

}  // namespace orvane
