#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "Geometry/TabDropCandidate.h"
#include "Geometry/TabDropResolution.h"

namespace orvane {

/// Where a dragged tab would drop: the compass tiles over a pane, the edge bands around it
/// and the preview of the result. The tab drag and the drop compass both ask it, so what the
/// compass shows and what the drop does always agree. Pure; any thread.
namespace TabDropGeometry {
/// How near an edge, as a share of the pane's width or height, a point means a split there.
inline constexpr double edgeFraction = 0.28;
inline constexpr double compassTileSize = 44;
inline constexpr double compassTileGap = 8;

struct CompassTile {
    TabDropZone zone;
    Rect rect;
    bool operator==(const CompassTile&) const = default;
};

/// A tile per available zone, in that order: a 44-pt square centred on the pane for join,
/// the side tiles 8 pt beyond it.
std::vector<CompassTile> compassTiles(const TabDropCandidate& candidate);
/// The half of the pane on the zone's side less half the gap (never negative), or the whole
/// pane for join.
Rect previewRect(const TabDropZone& zone, const Rect& pane, double gap);
/// The first candidate containing the point (edges inclusive) decides alone: a tile under the
/// point, else the nearest edge band, else join; none when it accepts nothing there.
std::optional<TabDropResolution> resolve(double x, double y,
                                         const std::vector<TabDropCandidate>& candidates,
                                         double gap);
}  // namespace TabDropGeometry

}  // namespace orvane
