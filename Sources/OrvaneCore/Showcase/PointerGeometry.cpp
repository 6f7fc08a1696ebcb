/*
 * Places the pointer's arrow: its outline as fractions of a rectangle, and its tip from the size
 * of the centred stack around it.
 */
#include "PointerGeometry.h"

#include <algorithm>

namespace orvane::showcase {

std::array<Point, 7> PointerGeometry::arrowOutline(const PointRect& r) {
    auto at = [&](double u, double v) { return Point{r.x + u * r.width, r.y + v * r.height}; };
    return {at(0, 0),       at(0, 0.80),    at(0.27, 0.60), at(0.47, 0.98),
            at(0.66, 0.90), at(0.47, 0.55), at(0.82, 0.55)};
}

Point PointerGeometry::tip(Point location, double click) {
    // The ring widens the stack from 10 to 14 while the height stays 15, so the tip goes from
    // location + (-1, -1.5) at rest to location + (-3, -1.5) during a click.
    const double stackWidth = click > 0 ? std::max(ringDiameter, arrowSize.width) : arrowSize.width;
    const double stackHeight =
        click > 0 ? std::max(ringDiameter, arrowSize.height) : arrowSize.height;
    return {location.x + 4 - stackWidth / 2, location.y + 6 - stackHeight / 2};
}

}  // namespace orvane::showcase
