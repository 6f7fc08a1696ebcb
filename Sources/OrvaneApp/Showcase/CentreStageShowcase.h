#pragma once

#include "Showcase/ShowcasePoints.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The looping demo of centre stage: a hand double-taps the top-right window, which springs
/// to the middle of the screen at `size` of its width and height over the dimmed desktop,
/// and a second double tap puts it back. Loop 7.0 s; still time 3.0 s.
struct CentreStageShowcase {
    double size = 0.75;

    /// The scene on its miniature screen in `bounds` at loop time t.
    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const;
    /// The scene on a screen of `screen` points, drawn from the canvas's origin.
    void frame(ShowcaseDrawing& d, double t, Size screen) const;
};

}  // namespace orvane::showcase
