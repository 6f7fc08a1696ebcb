#pragma once

#include <vector>

#include "Canvas.h"

namespace orvane::showcase {

/// What every miniature screen shares.
struct Showcase {
    /// The desktop background: blue, violet and pink, evenly from the top-leading to the
    /// bottom-trailing corner; built once.
    static const std::vector<ui::GradientStop>& wallpaper();
    /// Fills the canvas's current path with the wallpaper laid over `rect`. The gradient is
    /// drawn once per size in device pixels and kept (a few sizes per thread), since a
    /// gradient costs far more to draw than a picture to copy.
    static void fillWallpaper(ui::Canvas& canvas, const ui::ViewRect& rect);
};

}  // namespace orvane::showcase
