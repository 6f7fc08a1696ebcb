#pragma once

#include "Showcase/ShowcaseShadow.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The blurred drop shadows of the shapes the scenes cast them from, each under its own
/// cached mask (see `ui::Canvas::drawShadow`).
struct ShowcaseShadows {
    /// Of a continuous rounded rectangle.
    static void roundedRect(ShowcaseDrawing& d, const ui::ViewRect& rect, double radius,
                            const ShowcaseShadow& shadow);
    static void ellipse(ShowcaseDrawing& d, const ui::ViewRect& rect, const ShowcaseShadow& shadow);
    /// Of a capsule (a rounded rectangle whose corners are half its height).
    static void capsule(ShowcaseDrawing& d, const ui::ViewRect& rect, const ShowcaseShadow& shadow);
};

}  // namespace orvane::showcase
