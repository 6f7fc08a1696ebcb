/*
 * A stroke runs half its width to each side of its path, so the path is first moved in by that
 * half and the line's outer edge then lies on the shape's edge. A width of zero or less draws
 * nothing.
 */
#include "InsideStrokes.h"

#include <algorithm>

namespace orvane::showcase {

namespace {

// A side shorter than twice `by` becomes 0 instead of negative.
ui::ViewRect inset(const ui::ViewRect& r, double by) {
    return {r.x + by, r.y + by, std::max(0.0, r.width - 2 * by), std::max(0.0, r.height - 2 * by)};
}

}  // namespace

void InsideStrokes::continuousRoundedRect(ui::Canvas& canvas, const ui::ViewRect& rect,
                                          double radius, double width, const ui::Color& color) {
    if (width <= 0) return;
    // The radius shrinks with the rectangle to keep the curves parallel: 7 with a line of 1 gives
    // 6.5.
    canvas.continuousRoundedRectPath(inset(rect, width / 2), std::max(0.0, radius - width / 2));
    canvas.strokePath(width, color);
}

void InsideStrokes::ellipse(ui::Canvas& canvas, const ui::ViewRect& rect, double width,
                            const ui::Color& color) {
    if (width <= 0) return;
    canvas.ellipsePath(inset(rect, width / 2));
    canvas.strokePath(width, color);
}

}  // namespace orvane::showcase
