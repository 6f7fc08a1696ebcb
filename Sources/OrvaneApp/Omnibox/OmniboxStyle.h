#pragma once

#include "Color.h"
#include "Theme.h"

namespace orvane {

/// The metrics that make one look of the search control: its field, rows, headers, icons,
/// insets and whether the key-hint footer shows. The control, its list and every row and
/// header carry a copy of the same value. Values in points.
struct OmniboxStyle {
    double fieldHeight = 0;
    double fieldFontSize = 0;
    double glassPointSize = 0;
    double rowHeight = 0;
    double headerHeight = 0;
    double listInset = 0;
    double iconTile = 0;
    double symbolPointSize = 0;
    double titleFontSize = 0;
    double subtitleFontSize = 0;
    double hintFontSize = 0;
    double leadingInset = 0;
    double selectionRadius = 0;
    bool showsFooter = false;

    bool operator==(const OmniboxStyle&) const = default;

    /// The floating palette's and the Overview's app palette's look.
    static OmniboxStyle palette() {
        return {58, 21, 17, 40, 26, 6, 26, 13, 14, 12, 11, 16, 9, true};
    }
    /// The settings' and App Pins' app pickers' look.
    static OmniboxStyle appPicker() {
        return {38, 14, 13, 32, 22, 4, 22, 11, 13, 11, 11, 10, 7, false};
    }

    /// The colour of matches, the selection and workspace symbols: the theme's accent, or
    /// the system blue when it cannot convert or is too grey (saturation below 0.25) to
    /// tell a match from plain text. Read afresh at each use.
    static ui::Color accent(const ui::Theme& theme);
};

}  // namespace orvane
