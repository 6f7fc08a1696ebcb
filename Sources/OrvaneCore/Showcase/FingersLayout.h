#pragma once

#include <vector>

#include "ShowcasePoints.h"

namespace orvane::showcase {

/// The touch marker of a hand: a row of finger discs centred on the hand, the outer two a
/// little lower, sized from the screen so it stays visible on small screens.
struct FingersLayout {
    /// The finger diameter on a screen `screenWidth` wide: 3.2 % of it, at least 7.
    static double diameter(double screenWidth);
    /// Each finger's offset from the hand's centre, left to right; none for 0 fingers.
    /// REQUIRES: count ≥ 0.
    static std::vector<Point> offsets(int count, double diameter);
};

}  // namespace orvane::showcase
