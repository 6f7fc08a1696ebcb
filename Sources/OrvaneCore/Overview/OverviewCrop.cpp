/*
 * Widens a fractional rectangle to whole pixels and expresses the exact rectangle in fractions of
 * that block.
 */
#include "Overview/OverviewCrop.h"

#include <cmath>

namespace orvane {

std::optional<OverviewCrop> OverviewCrop::make(const Rect& rect, int width, int height) {
    if (width <= 0 || height <= 0 || !(rect.width > 0) || !(rect.height > 0)) return std::nullopt;
    // The comparisons are negated so that a NaN, which fails every comparison, is refused as well.
    if (!(rect.x >= 0) || !(rect.y >= 0) || !(rect.maxX() <= 1) || !(rect.maxY() <= 1))
        return std::nullopt;
    const double w = width;
    const double h = height;
    // Rounding outwards keeps partly covered pixels. For x 0.25 and width 0.5 of 10 pixels, 2.5 to
    // 7.5 becomes 2 to 8, and contentsRect gets x 0.5/6 and width 5/6.
    const double left = std::floor(rect.x * w);
    const double top = std::floor(rect.y * h);
    const double right = std::ceil(rect.maxX() * w);
    const double bottom = std::ceil(rect.maxY() * h);
    const double cropW = right - left;
    const double cropH = bottom - top;
    if (cropW <= 0 || cropH <= 0 || cropW * cropH > 0.75 * (w * h)) return std::nullopt;
    OverviewCrop crop;
    crop.x = static_cast<int>(left);
    crop.y = static_cast<int>(top);
    crop.width = static_cast<int>(cropW);
    crop.height = static_cast<int>(cropH);
    crop.contentsRect =
        Rect{(rect.x * w - left) / cropW, (rect.y * h - top) / cropH,
             (rect.maxX() * w - rect.x * w) / cropW, (rect.maxY() * h - rect.y * h) / cropH};
    return crop;
}

}  // namespace orvane
