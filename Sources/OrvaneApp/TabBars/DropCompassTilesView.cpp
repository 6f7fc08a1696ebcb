/*
 * Draws one tile per drop zone, each made of a rounded background, a small window outline and a
 * glyph filling the part that zone stands for. setActiveZone stores the lit zone and requests a
 * redraw, and draw() compares it with each tile to choose the colours. Geometry is worked out with
 * y up and flipped only when it is handed to the canvas.
 */
#include "TabBars/DropCompassTilesView.h"

#include "Canvas.h"

namespace orvane {

DropCompassTilesView::DropCompassTilesView(ui::ViewRect frame, std::string paneID,
                                           std::vector<Tile> tiles, Colors colors)
    : View(frame), paneID_(std::move(paneID)), tiles_(std::move(tiles)), colors_(colors) {
    // Keeps the tiles from taking pointer hits.
    setIgnoresHits(true);
}

void DropCompassTilesView::setActiveZone(std::optional<TabDropZone> zone) {
    if (zone == activeZone_) return;
    activeZone_ = zone;
    setNeedsDisplay();
}

ui::ViewRect DropCompassTilesView::glyphRegion(const TabDropZone& zone, const ui::ViewRect& r) {
    const double midX = r.x + r.width * 0.5, midY = r.y + r.height * 0.5;
    // Join is handled first because the switch below dereferences the edge. With y up, the 4 pt
    // taken off the height are free at the top.
    if (zone.isJoin()) return {r.x, r.y, r.width, r.height - 4};
    // Each half gives up 1 pt at the middle: in an outline 40 wide starting at 0, left covers 0 to
    // 19 and right 21 to 40.
    switch (*zone.edge) {
        case SplitEdge::left:
            return {r.x, r.y, r.width * 0.5 - 1, r.height};
        case SplitEdge::right:
            return {midX + 1, r.y, r.width * 0.5 - 1, r.height};
        case SplitEdge::top:
            return {r.x, midY + 1, r.width, r.height * 0.5 - 1};
        case SplitEdge::bottom:
            return {r.x, r.y, r.width, r.height * 0.5 - 1};
    }
    return r;
}

void DropCompassTilesView::draw(ui::Canvas& canvas) {
    View::draw(canvas);
    const double height = bounds().height;
    // Tiles are kept y up; the canvas runs y down.
    auto onCanvas = [&](const ui::ViewRect& r) {
        // The tile's top edge becomes its canvas y: in a view 100 high, a tile at y 20 with height
        // 30 starts at 50.
        return ui::ViewRect{r.x, height - r.maxY(), r.width, r.height};
    };
    auto inset = [](const ui::ViewRect& r, double dx, double dy) {
        return ui::ViewRect{r.x + dx, r.y + dy, r.width - 2 * dx, r.height - 2 * dy};
    };
    for (const Tile& tile : tiles_) {
        const bool active = activeZone_ && *activeZone_ == tile.zone;
        const ui::ViewRect rect = onCanvas(tile.rect);
        canvas.fillRoundedRect(
            rect, 10, active ? colors_.blue.withAlpha(0.35) : colors_.label.withAlpha(0.06));
        if (active)
            canvas.strokeRoundedRect(rect, 10, 1.5, colors_.blue);
        else
            canvas.strokeRoundedRect(rect, 10, 0.75, colors_.label.withAlpha(0.18));

        const ui::ViewRect outline = inset(tile.rect, 10, 11);
        canvas.strokeRoundedRect(onCanvas(outline), 3, 1,
                                 colors_.label.withAlpha(active ? 0.85 : 0.45));
        // The glyph is found from the unflipped outline, since glyphRegion tells top from bottom
        // with y up. A 60 by 50 tile gives an outline of 40 by 28 and a glyph area of 36 by 24.
        const ui::ViewRect glyph = glyphRegion(tile.zone, inset(outline, 2, 2));
        canvas.fillRoundedRect(onCanvas(glyph), 1.5,
                               active ? colors_.blue : colors_.label.withAlpha(0.35));
    }
}

}  // namespace orvane
