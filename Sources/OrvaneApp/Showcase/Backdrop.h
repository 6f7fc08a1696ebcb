#pragma once

#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The centre-stage dimming over the whole space: black at up to 52 %. It takes no clicks.
struct Backdrop {
    double amount = 0;

    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds) const {
        if (amount <= 0) return;
        d.canvas.fillRect(bounds, ui::Color::black(0.52 * amount));
    }
};

}  // namespace orvane::showcase
