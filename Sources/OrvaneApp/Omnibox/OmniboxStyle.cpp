/*
 * Picks the highlight colour from the theme, with the system blue as the fallback.
 */
#include "Omnibox/OmniboxStyle.h"

#include <algorithm>

namespace orvane {

ui::Color OmniboxStyle::accent(const ui::Theme& theme) {
    const auto accent = theme.accent();
    if (!accent) return ui::Color::systemBlue();
    const double high = std::max({accent->red, accent->green, accent->blue});
    const double low = std::min({accent->red, accent->green, accent->blue});
    // Black would divide by zero, so it counts as grey. The colour (0.5, 0.5, 0.6) gives 0.17 and
    // falls back to blue.
    const double saturation = high > 0 ? (high - low) / high : 0;
    return saturation < 0.25 ? ui::Color::systemBlue() : *accent;
}

}  // namespace orvane
