#pragma once

#include "Canvas.h"

namespace orvane::showcase {

/// Outlines stroked `width` wide just inside a shape's edge, as `ui::Canvas::strokePathInside`
/// strokes them, by stroking the outline inset by half the line instead of clipping to the
/// shape: a clip's mask costs as much as the whole shape's area, and the scenes outline large
/// windows and screens on every frame.
struct InsideStrokes {
    /// The outline of `ui::Canvas::continuousRoundedRectPath(rect, radius)`.
    static void continuousRoundedRect(ui::Canvas& canvas, const ui::ViewRect& rect, double radius,
                                      double width, const ui::Color& color);
    /// The outline of the ellipse inscribed in `rect`.
    static void ellipse(ui::Canvas& canvas, const ui::ViewRect& rect, double width,
                        const ui::Color& color);
};

}  // namespace orvane::showcase
