/*
 * Draws the discs of a hand, each with a shadow, a fill, a white rim and a dark hairline around
 * it, and during a tap a ring that grows out of it. A partly transparent hand is drawn as one
 * group and faded once, so its layers do not show through each other.
 */
#include "Fingers.h"

#include "InsideStrokes.h"
#include "Showcase/FingersLayout.h"
#include "ShowcaseShadows.h"

namespace orvane::showcase {

void Fingers::draw(ShowcaseDrawing& d) const {
    if (opacity <= 0 || count <= 0) return;
    ui::Canvas& c = d.canvas;
    const double diameter = FingersLayout::diameter(size.width);
    const Point hand = at.inPoints(size);
    const bool group = opacity < 1;
    // The outer fingers' centres, grown by a full ripple (1.2·d + 1.4) and the shadows.
    const double spread = 1.35 * diameter * (count - 1) / 2, reach = 1.2 * diameter + 6;
    // For 4 discs of diameter 20 the spread is 1.35 · 20 · 3 / 2 = 40.5 and the reach 1.2 · 20 + 6
    // = 30, which makes the group 141 wide and 67 high.
    if (group)
        c.beginGroup({hand.x - spread - reach, hand.y - reach, 2 * (spread + reach),
                      2 * reach + 0.35 * diameter});
    for (const Point& offset : FingersLayout::offsets(count, diameter)) {
        const Point centre{hand.x + offset.x, hand.y + offset.y};
        const ui::ViewRect disc{centre.x - diameter / 2, centre.y - diameter / 2, diameter,
                                diameter};
        c.save();
        scaleAbout(c, centre, 0.82 + 0.18 * pressed);
        ShowcaseShadows::ellipse(d, disc, {0.32, 2.5, 0, 1});
        c.ellipsePath(disc);
        c.fillPath({0.92, 0.92, 0.92, 0.62 + 0.28 * pressed});
        InsideStrokes::ellipse(c, disc, 1, ui::Color::white());
        InsideStrokes::ellipse(c, {disc.x - 0.5, disc.y - 0.5, diameter + 1, diameter + 1}, 0.5,
                               ui::Color::black(0.28));
        if (ripple > 0) {
            c.save();
            // This scale multiplies the press scale around it. At a ripple of 0.5 the ring is 1.7
            // times the disc and its accent is down to 0.4.
            scaleAbout(c, centre, 1 + 1.4 * ripple);
            InsideStrokes::ellipse(c, disc, 1.4, d.accent(0.8 * (1 - ripple)));
            c.restore();
        }
        c.restore();
    }
    if (group) c.endGroup(opacity);
}

}  // namespace orvane::showcase
