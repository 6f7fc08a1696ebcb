#pragma once

#include <functional>

#include "Showcase/MiniWindowLayout.h"
#include "Showcase/UnitRect.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// A view at a unit rectangle of the screen: scaled about its centre, with a shadow that
/// deepens with `lift`, and drawn at `opacity` together with its shadow. The shadow follows
/// the content's outline, a continuous rounded rectangle of `outlineRadius` (a window's).
struct Placed {
    UnitRect frame;
    Size size;
    double lift = 0;
    double opacity = 1;
    double scale = 1;
    double outlineRadius = MiniWindowLayout::cornerRadius;

    /// `content` draws in `bounds`, the rectangle's size at the origin.
    void draw(ShowcaseDrawing& d,
              const std::function<void(const ui::ViewRect& bounds)>& content) const;
};

}  // namespace orvane::showcase
