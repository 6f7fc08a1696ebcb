/*
 * Strokes a dashed rounded outline just inside a unit frame scaled to `size`, its white rising to
 * 60 % with `amount`; the save and restore keep the dashes to this outline.
 */
#include "EmptySlot.h"

#include "InsideStrokes.h"
#include "Showcase/MiniWindowLayout.h"

namespace orvane::showcase {

void EmptySlot::draw(ShowcaseDrawing& d) const {
    if (amount <= 0) return;
    ui::Canvas& c = d.canvas;
    c.save();
    c.setDash({4, 3});
    InsideStrokes::continuousRoundedRect(c, viewRect(frame.inPoints(size)),
                                         MiniWindowLayout::cornerRadius, 1.5,
                                         ui::Color::white(0.6 * amount));
    c.restore();
}

}  // namespace orvane::showcase
