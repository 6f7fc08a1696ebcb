/*
 * Computes the rectangles for a centred pane and for the floating container inside a display's
 * area. Sizes are settled and rounded before the position is derived from them. The surrounding
 * area limits the size in the end, even where a minimum asks for more.
 */
#include <algorithm>
#include <cmath>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {

Rect PaneLayoutEngine::centeredRect(const Rect& in, double size) {
    const double share = std::clamp(size, minimumCenteredShare, maximumCenteredShare);
    return Rect::centered(std::round(in.width * share), std::round(in.height * share), in);
}

Rect PaneLayoutEngine::centeredRect(const Rect& in, double width, double height) {
    // The minimum is applied first and the area's size last; in the other order a small area would
    // be overrun.
    return Rect::centered(std::round(std::min(in.width, std::max(width, minimumCenteredWidth))),
                          std::round(std::min(in.height, std::max(height, minimumCenteredHeight))),
                          in);
}

Rect PaneLayoutEngine::clamp(const Rect& rect, const Rect& in) {
    const double width = std::min(in.width, std::max(rect.width, minimumCenteredWidth));
    const double height = std::min(in.height, std::max(rect.height, minimumCenteredHeight));
    // The width is already at most that of the area, so a valid position exists. In an area from 0
    // to 1000, a frame 400 wide at x = 800 moves back to 600.
    const double x = std::min(in.x + in.width - width, std::max(rect.x, in.x));
    const double y = std::min(in.y + in.height - height, std::max(rect.y, in.y));
    return Rect{std::round(x), std::round(y), std::round(width), std::round(height)};
}

Rect PaneLayoutEngine::floatingRect(const Rect& in, const DisplayLayout& layout) {
    const double defaultWidth = std::round(in.width * defaultFloatingSize);
    const double defaultHeight = std::round(in.height * defaultFloatingSize);
    // Only a single floating pane can follow its window's size; a split container gets the
    // default.
    const PaneLeaf* leaf = layout.floatingPane ? layout.floatingPane->leafIfAny() : nullptr;
    std::optional<uint32_t> shown = leaf ? layout.floatingPane->shownWindowID() : std::nullopt;
    const FloatingFit* fit = nullptr;
    if (shown && layout.floatingFits) {
        if (auto found = layout.floatingFits->find(*shown); found != layout.floatingFits->end())
            fit = &found->second;
    }
    if (!fit) return Rect::centered(defaultWidth, defaultHeight, in);

    // A size known on both axes sets the container; one known on one axis only may shrink
    // the default on that axis but not enlarge it.
    double width = defaultWidth;
    if (fit->width) {
        // The chrome is added because the fit describes the window, not the container around it.
        // With a default of 600, a wanted 800 is granted if the height is known too, but stays at
        // 600 otherwise.
        const double wanted = *fit->width + floatingChromeWidth;
        width = std::round(std::min(
            in.width, std::max(fit->height ? wanted : std::min(wanted, defaultWidth), 0.0)));
    }
    double height = defaultHeight;
    if (fit->height) {
        const double wanted = *fit->height + floatingChromeHeight;
        height = std::round(std::min(
            in.height, std::max(fit->width ? wanted : std::min(wanted, defaultHeight), 0.0)));
    }
    return Rect::centered(width, height, in);
}

}  // namespace orvane
