#pragma once

#include <vector>

#include "ShowcaseDrawing.h"

namespace orvane::showcase {

/// A simplified application window: an optional strip of tab pills, an optional title bar
/// with three dots, and a sketch of a heading in `accent` and four text lines, on a body
/// that follows the appearance. `emphasis` shows the focus ring (0: none).
struct MiniWindow {
    ui::Color accent;
    bool showsTitleBar = true;
    std::vector<ui::Color> tabs;
    /// The pill drawn active; an index outside `tabs` leaves every pill inactive.
    int activeTab = 0;
    double emphasis = 0;

    void draw(ShowcaseDrawing& d, const ui::ViewRect& bounds) const;
};

}  // namespace orvane::showcase
