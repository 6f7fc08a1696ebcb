#pragma once

#include "Showcase/UnitRect.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The touch marker of a hand on the trackpad: `count` finger discs in a row centred on a
/// unit point, fuller when `pressed` (0 resting, 1 pressed), with an accent ring that grows
/// and fades through a tap (`ripple` rising from 0 to 1; 0: none). REQUIRES: count ≥ 0.
struct Fingers {
    UnitPoint at;
    Size size;
    int count = 4;
    double pressed = 0;
    double ripple = 0;
    double opacity = 1;

    void draw(ShowcaseDrawing& d) const;
};

}  // namespace orvane::showcase
