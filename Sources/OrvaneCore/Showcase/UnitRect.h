#pragma once

#include "ShowcasePoints.h"

namespace orvane::showcase {

/// A point of a scene's unit space: x from 0 at the left edge to 1 at the right edge of the
/// miniature screen, y from 0 at the top to 1 at the bottom.
struct UnitPoint {
    double x = 0;
    double y = 0;

    Point inPoints(Size screen) const { return {x * screen.width, y * screen.height}; }
    bool operator==(const UnitPoint&) const = default;
};

/// A rectangle of unit space (origin at its top-left corner), widths and heights as
/// fractions of the screen's. Scenes place everything with these, so one scene draws at any
/// screen size.
struct UnitRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    PointRect inPoints(Size screen) const {
        return {x * screen.width, y * screen.height, w * screen.width, h * screen.height};
    }
    /// This rectangle moved towards `to` by k, component by component, not clamped: a
    /// spring's overshoot carries the rectangle past `to`.
    UnitRect mixed(const UnitRect& to, double k) const {
        return {x + (to.x - x) * k, y + (to.y - y) * k, w + (to.w - w) * k, h + (to.h - h) * k};
    }
    bool operator==(const UnitRect&) const = default;
};

}  // namespace orvane::showcase
