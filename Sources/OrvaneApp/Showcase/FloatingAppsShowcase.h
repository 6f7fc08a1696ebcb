#pragma once

#include <string>

#include "Showcase/ShowcasePoints.h"
#include "Showcase/UnitRect.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The looping demo of floating apps: a calculator springs out of its icon into a floating
/// window over the dimmed tiles, a settings window flies in as its second, active tab, and
/// a click beside it sends it away. Hosts pass the two apps' tints. Loop 8.0 s; still 3.8 s.
struct FloatingAppsShowcase {
    ui::Color calculator;
    ui::Color settings;

    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds, double t) const;
    void frame(ShowcaseDrawing& d, double t, Size screen) const;
};

/// An app icon on the screen: a rounded tile of `tint` with a white symbol, popping in from
/// 60 % as `shown` rises to 1 (0 or less: hidden).
struct AppIcon {
    std::string symbol;
    ui::Color tint;
    UnitRect frame;
    Size size;
    double shown = 0;

    void draw(ShowcaseDrawing& d) const;
};

}  // namespace orvane::showcase
