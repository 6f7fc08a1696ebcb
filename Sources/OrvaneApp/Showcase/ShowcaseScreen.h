#pragma once

#include <functional>

#include "Showcase/ShowcasePoints.h"
#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// The miniature screen most scenes are drawn on: the largest 16:10 screen that fits the
/// space offered, centred, with the wallpaper, the scene on it, rounded corners and a faint
/// edge. The scene is drawn in the screen's own coordinates, clipped to it.
struct ShowcaseScreen {
    double cornerRadius = 10;

    void draw(ShowcaseDrawing& d, const ui::ViewRect& offered,
              const std::function<void(Size screen)>& content) const;
};

}  // namespace orvane::showcase
