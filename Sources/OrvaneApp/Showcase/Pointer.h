#pragma once

#include "Showcase/UnitRect.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The mouse pointer at a unit point of the screen, with a ring that grows and fades from
/// its tip while it clicks (`click` rising from 0 to 1; 0: no ring).
struct Pointer {
    UnitPoint at;
    Size size;
    double click = 0;
    double opacity = 1;

    void draw(ShowcaseDrawing& d) const;
};

}  // namespace orvane::showcase
