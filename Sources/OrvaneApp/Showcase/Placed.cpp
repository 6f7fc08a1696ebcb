/*
 * Puts a drawing at a unit frame: the origin moves to the frame's corner and the scale acts about
 * its centre, so the callback gets bounds that start at 0 and need not know its place. It runs
 * once, over the shadow, and not at all when the opacity is 0 or less.
 */
#include "Placed.h"

#include <cmath>

#include "Showcase/ShowcaseShadow.h"
#include "ShowcaseShadows.h"

namespace orvane::showcase {

void Placed::draw(ShowcaseDrawing& d,
                  const std::function<void(const ui::ViewRect&)>& content) const {
    if (opacity <= 0) return;
    const PointRect r = frame.inPoints(size);
    ui::Canvas& c = d.canvas;
    const bool group = opacity < 1;
    const ShowcaseShadow shadow = ShowcaseShadow::forLift(lift);
    // The group holds the scaled rectangle and its shadow.
    const double reach = (1.5 * std::abs(shadow.radius) + 2 + std::abs(shadow.offsetY)) * scale;
    const Point centre = r.centre();
    const double halfWidth = r.width * scale / 2 + reach, halfHeight = r.height * scale / 2 + reach;
    // With a shadow radius of 10, an offset of 4 and a scale of 1, the group extends 15 + 2 + 4 =
    // 21 points past each side.
    if (group)
        c.beginGroup({centre.x - halfWidth, centre.y - halfHeight, 2 * halfWidth, 2 * halfHeight});
    c.save();
    c.translate(r.x, r.y);
    scaleAbout(c, {r.width / 2, r.height / 2}, scale);
    const ui::ViewRect bounds{0, 0, r.width, r.height};
    ShowcaseShadows::roundedRect(d, bounds, outlineRadius, shadow);
    content(bounds);
    c.restore();
    if (group) c.endGroup(opacity);
}

}  // namespace orvane::showcase
