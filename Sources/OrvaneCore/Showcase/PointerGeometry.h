#pragma once

#include <array>

#include "ShowcasePoints.h"

namespace orvane::showcase {

/// The mouse pointer of the scenes: an arrow 10 × 15 with its tip at the top-left of its
/// stack, and while it clicks a ring 14 × 14 centred on the tip. The stack, 10 × 15 or with
/// the ring 14 × 15, is centred at the pointer's location + (4, 6).
struct PointerGeometry {
    static constexpr Size arrowSize{10, 15};
    static constexpr double ringDiameter = 14;

    /// The arrow's outline in `rect`: the tip first, the tail's end fourth and fifth.
    static std::array<Point, 7> arrowOutline(const PointRect& rect);
    /// Where the arrow's tip lies for a pointer at `location` clicking by `click`.
    static Point tip(Point location, double click);
    /// The ring's scale about its centre: 0.4 at the start of a click, 1.8 at its end.
    static double ringScale(double click) { return 0.4 + 1.4 * click; }
};

}  // namespace orvane::showcase
