#pragma once

#include "Showcase/ShowcasePoints.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The looping demo of the four-finger gestures: a hand swipes to the second workspace and
/// back under a name pill, then swipes up into the Overview, where both workspaces become
/// captioned cards over a dimmed background. Loop 8.0 s; still time 1.5 s.
struct GesturesShowcase {
    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const;
    void frame(ShowcaseDrawing& d, double t, Size screen) const;
};

}  // namespace orvane::showcase
