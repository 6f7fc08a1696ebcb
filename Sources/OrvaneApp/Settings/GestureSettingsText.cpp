/*
 * Supplies the caption that depends on the last pass, and the fixed table of gesture rows.
 */
#include "Settings/GestureSettingsText.h"

namespace orvane {

std::string GestureSettingsText::caption(const std::optional<std::string>& error) {
    // The test is whether an error is present, so even an empty one replaces the default.
    return error ? *error : defaultCaption;
}

const std::array<GestureSettingsText::GestureRow, 4>& GestureSettingsText::rows() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::array<GestureRow, 4> rows{{
        {"Overview", "Every workspace and window at a glance; swipe down to close it.",
         "4-finger swipe \u2191"},
        {"Previous or next workspace", "The workspace follows your fingers; let go early to stay.",
         "4-finger swipe \u2190 \u2192"},
        {"New tab", "Pick an app to open as a tab beside the window under your fingers.",
         "4-finger tap"},
        {"Centre a container for a while", "The same gesture puts it back.", "4-finger double-tap"},
    }};
    return rows;
}

}  // namespace orvane
