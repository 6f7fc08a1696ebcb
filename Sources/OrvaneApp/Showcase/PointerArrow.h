#pragma once

#include "Canvas.h"

namespace orvane::showcase {

/// The outline of the mouse pointer's arrow.
struct PointerArrow {
    /// Adds the arrow in `rect` to the canvas's current path, tip at the top-left.
    static void path(ui::Canvas& canvas, const ui::ViewRect& rect);
};

}  // namespace orvane::showcase
