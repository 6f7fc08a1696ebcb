/*
 * Tests a drag point against bars, then panes, then displays, and the first match ends the search.
 * Nothing is kept between calls: the maps and vectors behind the scene are only read, and the pane
 * pass walks the same candidate list that callers can ask for. The hit holds its own copies of the
 * matched bar or candidate.
 */
#include "Chrome/TabDropSlot.h"

#include <algorithm>

#include "Chrome/TabBarLayout.h"
#include "Geometry/TabDropGeometry.h"

namespace orvane::TabDropSlot {

namespace {

bool containsInclusive(const Rect& r, double x, double y) {
    return x >= r.x && x <= r.maxX() && y >= r.y && y <= r.maxY();
}

}  // namespace

std::vector<TabDropCandidate> candidates(const Scene& scene, const std::string& sourcePaneID) {
    std::vector<TabDropCandidate> found;
    found.reserve(scene.bars.size() + scene.singlePanes.size());
    for (const auto& [paneID, bar] : scene.bars)
        found.push_back({paneID, bar.containerFrame, paneID == sourcePaneID,
                         static_cast<int>(bar.windowIDs.size())});
    for (const SinglePaneTarget& pane : scene.singlePanes)
        found.push_back({pane.paneID, pane.frame, pane.paneID == sourcePaneID, 1});
    return found;
}

std::optional<Hit> resolve(const Scene& scene, const std::string& sourcePaneID, double x,
                           double y) {
    for (const auto& [paneID, bar] : scene.bars) {
        const Rect& f = bar.frame;
        // With y down, subtracting raises the top edge: a bar 28 high at y 100 takes y 84 to 168.
        const Rect widened{f.x - barSlackSide, f.y - barSlackAbove, f.width + 2 * barSlackSide,
                           f.height + barSlackAbove + barSlackBelow};
        if (!containsInclusive(widened, x, y)) continue;
        auto offset = scene.scrollOffsets.find(paneID);
        const double scroll = offset == scene.scrollOffsets.end() ? 0 : offset->second;
        // Moves the point into the strip's unscrolled space, which the edges use: with f.x 100, x
        // 245 and scroll 30, relX is 130. Results below 0 count as 0.
        const double relX = std::max(x - (f.x + stripInset) + scroll, 0.0);
        auto edges = scene.slotEdges.find(paneID);
        const int64_t index = TabBarLayout::insertIndex(
            edges == scene.slotEdges.end() ? std::vector<double>{} : edges->second, relX,
            static_cast<int64_t>(bar.windowIDs.size()));
        return BarSlot{paneID, bar, index};
    }

    for (const TabDropCandidate& candidate : candidates(scene, sourcePaneID)) {
        if (!containsInclusive(candidate.frame, x, y)) continue;
        // Passing this candidate alone keeps an overlapping one later in the list from taking the
        // point.
        auto resolution = TabDropGeometry::resolve(x, y, {candidate}, splitGap);
        if (!resolution) return std::nullopt;
        return ZoneSlot{candidate, *resolution};
    }

    auto source = scene.bars.find(sourcePaneID);
    for (const DisplayTarget& display : scene.displays) {
        if (!containsInclusive(display.visibleFrame, x, y)) continue;
        // The bar's centre decides which display is the source's. A source without a bar rules out
        // no display.
        if (source != scene.bars.end() &&
            containsInclusive(display.visibleFrame, source->second.frame.midX(),
                              source->second.frame.midY()))
            continue;
        return DisplaySlot{display.uuid, display.visibleFrame};
    }
    return std::nullopt;
}

}  // namespace orvane::TabDropSlot
