#pragma once

#include "Showcase/UnitRect.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The dashed outline of the place a window has left.
struct EmptySlot {
    UnitRect frame;
    Size size;
    double amount = 0;

    void draw(ShowcaseDrawing& d) const;
};

}  // namespace orvane::showcase
