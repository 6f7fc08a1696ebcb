/*
 * Does the geometry for workspace previews: capture sizes in pixels, window placement within a
 * display, and the strips along the picture's edges. `insets` measures how far a visible area lies
 * inside its frame, and `strips` takes such margins, scales them and pairs each strip with the
 * matching whole-pixel rectangle in a chrome picture of another width. Nothing is stored between
 * calls.
 */
#include "Swipe/WorkspacePreviewLayout.h"

#include <cmath>

namespace orvane {

namespace {

/// The smallest rectangle of whole pixels holding `r`; an edge within rounding noise of a
/// whole pixel stays on it, so a strip at the picture's edge is not cut a pixel beyond it.
Rect integral(const Rect& r) {
    constexpr double noise = 1e-6;
    // The noise moves both edges inward before rounding outward: a left edge at 10.9999999 gives
    // 11, not 10, and a right edge at 20.0000001 gives 20, not 21.
    const double x0 = std::floor(r.x + noise), y0 = std::floor(r.y + noise);
    return Rect{x0, y0, std::ceil(r.maxX() - noise) - x0, std::ceil(r.maxY() - noise) - y0};
}

std::optional<int> side(double points, double scale) {
    const double value = std::trunc(points * scale);
    // Tested before the cast, since converting a double that `int` cannot hold is undefined; the
    // product may be infinite even when both factors are finite.
    if (!std::isfinite(value) || value > WorkspacePreviewLayout::drawingLimit) return std::nullopt;
    return value < 1 ? 1 : static_cast<int>(value);
}

}  // namespace

bool WorkspacePreviewLayout::isWallpaperWindow(std::string_view title,
                                               std::string_view ownerBundleID, const Rect& window,
                                               const Rect& display) {
    // The origin and width may differ by just under 2, and the height is not compared.
    return title == "Wallpaper" && ownerBundleID == "com.apple.WindowManager" &&
           std::abs(window.x - display.x) < 2 && std::abs(window.y - display.y) < 2 &&
           std::abs(window.width - display.width) < 2;
}

std::optional<WorkspacePreviewLayout::PixelSize> WorkspacePreviewLayout::captureSize(double width,
                                                                                     double height,
                                                                                     double scale) {
    if (!std::isfinite(width) || !std::isfinite(height) || !std::isfinite(scale))
        return std::nullopt;
    auto w = side(width, scale), h = side(height, scale);
    if (!w || !h) return std::nullopt;
    return PixelSize{*w, *h};
}

Rect WorkspacePreviewLayout::placement(const Rect& frame, const Rect& display, double scale) {
    // The display's origin is taken off before scaling: x 1540 on a display at 1440 with scale 2
    // lands at 200.
    return Rect{(frame.x - display.x) * scale, (frame.y - display.y) * scale, frame.width * scale,
                frame.height * scale};
}

std::vector<WorkspacePreviewLayout::Strip> WorkspacePreviewLayout::strips(
    const Insets& insets, double scale, double width, double height, double chromeWidth) {
    const double t = scale * insets.top, b = scale * insets.bottom;
    const double l = scale * insets.left, r = scale * insets.right;
    // Left and right strips run the full height, so they overlap the top and bottom ones in the
    // corners.
    const Rect candidates[] = {
        {0, 0, width, t}, {0, height - b, width, b}, {0, 0, l, height}, {width - r, 0, r, height}};
    // The ratio of widths serves both axes; a zero width gives 0 instead of a division by zero.
    const double k = width > 0 ? chromeWidth / width : 0;
    std::vector<Strip> result;
    for (const Rect& into : candidates) {
        // Written as a negation so that a NaN side is skipped too, along with strips thinner than
        // one pixel.
        if (!(into.width >= 1 && into.height >= 1)) continue;
        result.push_back(
            Strip{into, integral(Rect{k * into.x, k * into.y, k * into.width, k * into.height})});
    }
    return result;
}

WorkspacePreviewLayout::Insets WorkspacePreviewLayout::insets(const Rect& frame,
                                                              const Rect& visible) {
    // Here y grows upward, so the first margin is taken at the larger y: a frame from 0 to 900
    // with a visible area from 80 to 876 gives 24 first and 80 third.
    return Insets{frame.maxY() - visible.maxY(), visible.x - frame.x, visible.y - frame.y,
                  frame.maxX() - visible.maxX()};
}

}  // namespace orvane
