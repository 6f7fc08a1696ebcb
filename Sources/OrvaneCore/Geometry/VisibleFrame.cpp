/*
 * Measures the margins between two frames in y-up space and takes them off bounds in y-down space.
 */
#include "Geometry/VisibleFrame.h"

#include <algorithm>

namespace orvane {

Rect VisibleFrame::from(const Rect& bounds, const Rect& screen, const Rect& visible) {
    const double left = std::max(visible.x - screen.x, 0.0);
    const double right = std::max(screen.maxX() - visible.maxX(), 0.0);
    const double top = std::max(screen.maxY() - visible.maxY(), 0.0);  // the menu bar
    const double bottom = std::max(visible.y - screen.y, 0.0);         // a Dock at the bottom
    // The test is strict: insets of 60 and 40 on a width of 100 would leave nothing.
    if (left + right < bounds.width && top + bottom < bounds.height) {
        return Rect{bounds.x + left, bounds.y + top, bounds.width - left - right,
                    bounds.height - top - bottom};
    }
    return bounds;
}

}  // namespace orvane
