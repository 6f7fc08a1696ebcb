#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Color.h"
#include "Geometry/TabDropZone.h"
#include "View.h"

namespace orvane {

/// The tiles of the drop compass over one pane: a tile per zone the pane accepts, the zone a
/// drop would now choose lit. Not flipped: tile rects are in the view's own space, y up.
/// Main thread only.
class DropCompassTilesView : public ui::View {
  public:
    struct Tile {
        TabDropZone zone;
        ui::ViewRect rect;
    };
    struct Colors {
        ui::Color label;
        ui::Color blue;
    };

    DropCompassTilesView(ui::ViewRect frame, std::string paneID, std::vector<Tile> tiles,
                         Colors colors);

    const std::string& paneID() const { return paneID_; }
    const std::vector<Tile>& tiles() const { return tiles_; }
    const std::optional<TabDropZone>& activeZone() const { return activeZone_; }
    /// Lights `zone`; asks for a redraw only when the lit zone changes.
    void setActiveZone(std::optional<TabDropZone> zone);

    void draw(ui::Canvas& canvas) override;
    /// The part of an outline `r` (y up) the zone's glyph fills: the half a split's window
    /// would take, 2 pt kept free in the middle; the outline less a top band for join.
    static ui::ViewRect glyphRegion(const TabDropZone& zone, const ui::ViewRect& r);

  private:
    std::string paneID_;
    std::vector<Tile> tiles_;
    Colors colors_;
    std::optional<TabDropZone> activeZone_;
};

}  // namespace orvane
