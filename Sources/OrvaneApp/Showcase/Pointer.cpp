/*
 * Draws the mouse pointer from back to front: the click ring about the tip, the arrow's shadow one
 * point lower, then the arrow filled and edged in white.
 */
#include "Pointer.h"

#include "InsideStrokes.h"
#include "PointerArrow.h"
#include "Showcase/PointerGeometry.h"
#include "ShowcaseShadows.h"

namespace orvane::showcase {

void Pointer::draw(ShowcaseDrawing& d) const {
    if (opacity <= 0) return;
    ui::Canvas& c = d.canvas;
    const Point tip = PointerGeometry::tip(at.inPoints(size), click);
    // Below full opacity the layers go into one group that is blended once at the end; faded
    // singly, the shadow would show through the arrow.
    const bool group = opacity < 1;
    // The ring reaches 12.6 around the tip, the arrow and its shadow 15 across and 19 down.
    if (group) c.beginGroup({tip.x - 14, tip.y - 14, 30, 34});
    if (click > 0) {
        const double diameter = PointerGeometry::ringDiameter;
        c.save();
        scaleAbout(c, tip, PointerGeometry::ringScale(click));
        // The ring's alpha falls as the click runs: 0.85 at its start, 0.425 at 0.5 and 0 at 1.
        InsideStrokes::ellipse(c, {tip.x - diameter / 2, tip.y - diameter / 2, diameter, diameter},
                               1.4, d.accent(0.85 * (1 - click)));
        c.restore();
    }
    const ui::ViewRect arrow{tip.x, tip.y, PointerGeometry::arrowSize.width,
                             PointerGeometry::arrowSize.height};
    c.drawShadow("pointer arrow", {arrow.x, arrow.y + 1, arrow.width, arrow.height}, 1.5,
                 ui::Color::black(0.35),
                 [](ui::Canvas& canvas, const ui::ViewRect& r) { PointerArrow::path(canvas, r); });
    PointerArrow::path(c, arrow);
    // The fill keeps the path because the white stroke below follows the same outline.
    cairo_fill_preserve(c.cairo());
    c.save();
    cairo_set_line_join(c.cairo(), CAIRO_LINE_JOIN_ROUND);
    c.strokePath(1.1, ui::Color::white());
    c.restore();
    if (group) c.endGroup(opacity);
}

}  // namespace orvane::showcase
