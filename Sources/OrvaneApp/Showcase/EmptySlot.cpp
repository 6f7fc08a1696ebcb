#include "EmptySlot.h"

#include "Showcase/MiniWindowLayout.h"

namespace orvane::showcase {

void EmptySlot::draw(ShowcaseDrawing& d) const {
    if (amount <= 0) return;
    ui::Canvas& c = d.canvas;
    c.save();
    c.setDash({4, 3});
    c.continuousRoundedRectPath(viewRect(frame.inPoints(size)), MiniWindowLayout::cornerRadius);
    c.strokePathInside(1.5, ui::Color::white(0.6 * amount));
    c.restore();
}

}  // namespace orvane::showcase
