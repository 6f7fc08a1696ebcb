/*
 * Turns a pointer position into a tab drop. resolve finds the pane under the point, tries its
 * compass tiles, falls back to bandZone and has previewRect work out the highlighted area. Tiles
 * and bands both follow the candidate's availableZones, so neither yields a zone the pane refuses.
 */
#include "Geometry/TabDropGeometry.h"

#include <algorithm>
#include <array>

namespace orvane::TabDropGeometry {

namespace {

// A point on a border shared by two panes lies in both, so the order of the candidates settles
// which one resolve takes.
bool containsInclusive(const Rect& r, double x, double y) {
    return r.x <= x && x <= r.x + r.width && r.y <= y && y <= r.y + r.height;
}

bool allows(const std::vector<TabDropZone>& allowed, const TabDropZone& zone) {
    return std::find(allowed.begin(), allowed.end(), zone) != allowed.end();
}

std::optional<TabDropZone> bandZone(double x, double y, const Rect& frame,
                                    const std::vector<TabDropZone>& allowed) {
    // The floor of 1 keeps the divisions below defined for a pane with no width or height.
    const double width = std::max(frame.width, 1.0), height = std::max(frame.height, 1.0);
    const std::array<std::pair<SplitEdge, double>, 4> distances{{
        {SplitEdge::left, (x - frame.x) / width},
        {SplitEdge::right, (frame.x + frame.width - x) / width},
        {SplitEdge::top, (y - frame.y) / height},
        {SplitEdge::bottom, (frame.y + frame.height - y) / height},
    }};
    // Only a strictly smaller distance replaces the best: ties go left, right, top, bottom.
    auto best = distances[0];
    for (const auto& candidate : distances)
        if (candidate.second < best.second) best = candidate;
    // Distances are shares of the pane, not points: in a 1000 x 500 pane, (120, 70) is 0.12 from
    // the left and 0.14 from the top, so left wins although the top is nearer in points. Past 0.28
    // only join remains, which a source pane lacks, so its middle yields nothing.
    if (best.second <= edgeFraction && allows(allowed, TabDropZone::split(best.first)))
        return TabDropZone::split(best.first);
    if (allows(allowed, TabDropZone::join())) return TabDropZone::join();
    return std::nullopt;
}

}  // namespace

std::vector<CompassTile> compassTiles(const TabDropCandidate& candidate) {
    const std::vector<TabDropZone> zones = candidate.availableZones();
    std::vector<CompassTile> tiles;
    if (zones.empty()) return tiles;
    const Rect& f = candidate.frame;
    const double half = compassTileSize / 2, step = compassTileSize + compassTileGap;
    // These are the centre tile's top-left corner, not the pane's centre: a 400 x 300 pane at the
    // origin gives (178, 128), and the left tile starts 52 further left at 126.
    const double cx = f.x + f.width * 0.5 - half, cy = f.y + f.height * 0.5 - half;
    tiles.reserve(zones.size());
    for (const TabDropZone& zone : zones) {
        double x = cx, y = cy;
        if (zone.edge) switch (*zone.edge) {
                case SplitEdge::left:
                    x -= step;
                    break;
                case SplitEdge::right:
                    x += step;
                    break;
                case SplitEdge::top:
                    y -= step;
                    break;
                case SplitEdge::bottom:
                    y += step;
                    break;
            }
        tiles.push_back({zone, {x, y, compassTileSize, compassTileSize}});
    }
    return tiles;
}

Rect previewRect(const TabDropZone& zone, const Rect& pane, double gap) {
    // Right and bottom halves are measured back from the far edge, which leaves the gap in the
    // middle: 810 wide with a gap of 10 gives halves of 400, the right one starting at 410.
    const double halfW = std::max((pane.width - gap) * 0.5, 0.0);
    const double halfH = std::max((pane.height - gap) * 0.5, 0.0);
    if (!zone.edge) return pane;
    switch (*zone.edge) {
        case SplitEdge::left:
            return {pane.x, pane.y, halfW, pane.height};
        case SplitEdge::right:
            return {pane.x + pane.width - halfW, pane.y, halfW, pane.height};
        case SplitEdge::top:
            return {pane.x, pane.y, pane.width, halfH};
        case SplitEdge::bottom:
            return {pane.x, pane.y + pane.height - halfH, pane.width, halfH};
    }
    return pane;
}

std::optional<TabDropResolution> resolve(double x, double y,
                                         const std::vector<TabDropCandidate>& candidates,
                                         double gap) {
    auto hit = std::find_if(candidates.begin(), candidates.end(), [&](const auto& candidate) {
        return containsInclusive(candidate.frame, x, y);
    });
    if (hit == candidates.end()) return std::nullopt;
    const std::vector<TabDropZone> allowed = hit->availableZones();
    if (allowed.empty()) return std::nullopt;

    std::optional<TabDropZone> zone;
    // Tiles go before bands because they can overlap in a small pane: at (100, 20) in a 200 x 80
    // pane that allows join, the centre tile gives join where the band alone would split at the
    // top.
    for (const CompassTile& tile : compassTiles(*hit))
        if (containsInclusive(tile.rect, x, y)) {
            zone = tile.zone;
            break;
        }
    if (!zone) zone = bandZone(x, y, hit->frame, allowed);
    if (!zone) return std::nullopt;
    return TabDropResolution{hit->paneID, *zone, previewRect(*zone, hit->frame, gap), hit->frame};
}

}  // namespace orvane::TabDropGeometry
