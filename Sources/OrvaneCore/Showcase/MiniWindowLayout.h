#pragma once

#include <array>
#include <vector>

#include "ShowcasePoints.h"

namespace orvane::showcase {

/// Where the parts of a miniature application window lie inside its own W × H box, from
/// the top: a strip of tab pills (only with tabs), a title bar with three dots (only when
/// shown) and a sketch of a heading and four text lines. Every length follows the bar unit,
/// so a window reads the same from a thumbnail to a full tile.
struct MiniWindowLayout {
    double barUnit = 0;
    /// One pill per tab, left to right, sharing the strip's width.
    std::vector<PointRect> tabPills;
    /// The red, yellow and green dots; empty without a title bar.
    std::vector<PointRect> dots;
    PointRect heading;
    std::array<PointRect, 4> lines;

    /// The bar unit of a window `width` wide: 7 % of it, at least 6 and at most 10.
    static double barUnitFor(double width);
    /// REQUIRES: tabCount ≥ 0.
    static MiniWindowLayout make(Size size, int tabCount, bool showsTitleBar);

    static constexpr double cornerRadius = 5;
    static constexpr double pillRadius = 2;
    static constexpr double sketchRadius = 1.5;
};

}  // namespace orvane::showcase
