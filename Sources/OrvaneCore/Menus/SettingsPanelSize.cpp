/*
 * Takes the smallest visible extents over the screens, subtracts a margin and clamps each to its
 * range.
 */
#include "Menus/SettingsPanelSize.h"

#include <algorithm>
#include <cmath>

namespace orvane {

SettingsPanelSize SettingsPanelSize::fitting(const std::vector<Screen>& visibleFrames) {
    if (visibleFrames.empty()) return {};
    double w = visibleFrames.front().width, h = visibleFrames.front().height;
    // The minima are independent: 1440 × 900 and 1080 × 1920 give 1080 × 900, which ends as 960 ×
    // 720.
    for (const auto& screen : visibleFrames) {
        w = std::min(w, screen.width);
        h = std::min(h, screen.height);
    }
    w -= 48;
    h -= 48;
    // std::round takes halves away from zero.
    const double width = w < 760 ? 760 : w >= 960 ? 960 : std::round(w);
    const double height = h < 540 ? 540 : std::round(std::min(h, 720.0));
    return {width, height};
}

}  // namespace orvane
