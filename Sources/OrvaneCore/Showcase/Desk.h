#pragma once

#include "ShowcasePoints.h"
#include "UnitRect.h"

namespace orvane::showcase {

/// The desk of the displays scene on a canvas W × H: an external display on a stand and a
/// laptop to its right, the pair centred across, with the bottom 36 points left for the
/// status pill. The display is as large as the height allows, but at most 56 % of the width.
struct Desk {
    PointRect monitor;
    PointRect laptop;
    double standHeight = 0;
    Size size;

    explicit Desk(Size canvas);
    /// Where the status pill is centred: under the display's stand.
    Point pillCentre() const;
    /// `r` at (a, b, c, d): the unit rectangle of the canvas whose points are r's origin
    /// moved by (a, b) of r's size and sized (c, d) of it.
    UnitRect inside(const PointRect& r, double a, double b, double c, double d) const;
    bool operator==(const Desk&) const = default;
};

}  // namespace orvane::showcase
