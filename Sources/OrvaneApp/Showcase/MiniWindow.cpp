/*
 * Draws a window sketch at the size it is given: the layout is made from that size, the number of
 * tabs and the title bar flag with its origin at 0, and each part is shifted to the bounds as it
 * is painted. The strokes come last, so they lie over the fills.
 */
#include "MiniWindow.h"

#include "Showcase/MiniWindowLayout.h"
#include "Showcase/SystemTint.h"

namespace orvane::showcase {

void MiniWindow::draw(ShowcaseDrawing& d, const ui::ViewRect& bounds) const {
    ui::Canvas& c = d.canvas;
    const auto layout = MiniWindowLayout::make({bounds.width, bounds.height},
                                               static_cast<int>(tabs.size()), showsTitleBar);
    auto at = [&](const PointRect& r) {
        return ui::ViewRect{bounds.x + r.x, bounds.y + r.y, r.width, r.height};
    };
    const double radius = MiniWindowLayout::cornerRadius;
    const double grey = d.dark() ? 0.24 : 0.99;
    c.continuousRoundedRectPath(bounds, radius);
    c.fillPath({grey, grey, grey, 1});

    for (std::size_t i = 0; i < layout.tabPills.size(); ++i) {
        const bool active = static_cast<int>(i) == activeTab;
        c.continuousRoundedRectPath(at(layout.tabPills[i]), MiniWindowLayout::pillRadius);
        c.fillPath(tabs[i].withAlpha(tabs[i].alpha * (active ? 0.95 : 0.35)));
    }
    const SystemTint dots[] = {SystemTint::red, SystemTint::yellow, SystemTint::green};
    // The table holds three colours, so the layout must not give more than three dots.
    for (std::size_t i = 0; i < layout.dots.size(); ++i) {
        c.ellipsePath(at(layout.dots[i]));
        c.fillPath(d.tint(dots[i]).withAlpha(0.75));
    }
    c.continuousRoundedRectPath(at(layout.heading), MiniWindowLayout::sketchRadius);
    c.fillPath(accent);
    const ui::Color line = d.dark() ? ui::Color::white(0.22) : ui::Color::black(0.13);
    // The lines are gathered into one path and filled together.
    for (const auto& r : layout.lines)
        c.continuousRoundedRectPath(at(r), MiniWindowLayout::sketchRadius);
    c.fillPath(line);

    // An emphasis of 1 gives the ring an opacity of 0.5; one that dips below 0 is held at 0.
    if (emphasis != 0) {
        strokeInside(c, bounds, radius, 1.5, d.accent(std::max(0.0, 0.5 * emphasis)));
    }
    strokeInside(c, bounds, radius, 0.5, ui::Color::white(0.15));
}

}  // namespace orvane::showcase
