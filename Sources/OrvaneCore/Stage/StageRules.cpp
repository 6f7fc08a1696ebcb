/*
 * Derives what is on stage from the state's active layouts and judges window rows, clicks and
 * frames against it. Frames come from the layout engine, computed afresh from each display's
 * visible frame, so the answers follow the state passed in. Nothing is kept between calls.
 */
#include "Stage/StageRules.h"

#include <algorithm>
#include <cmath>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {

std::map<std::string, CentredPane> StageRules::centred(const OrvaneState& state) {
    std::map<std::string, CentredPane> out;
    const DisplayLayouts layouts = state.activeLayouts();
    for (const DisplayInfo& display : state.displays) {
        auto found = layouts.find(display.uuid);
        // A display is left out of the result as soon as one link is missing: a tiled layout, a
        // staged pane, its shown window or a visible frame for that window.
        if (found == layouts.end()) continue;
        const DisplayLayout& layout = found->second;
        if (layout.mode != DisplayMode::tiled) continue;
        std::optional<std::string> paneID = layout.stagedPaneID();
        if (!paneID) continue;
        const PaneNode* pane = layout.leaf(*paneID);
        if (!pane) continue;
        std::optional<uint32_t> windowID = pane->shownWindowID();
        if (!windowID) continue;
        std::optional<ResolvedPaneLayout> resolved =
            PaneLayoutEngine::computeLayout(layout, display.visibleFrame);
        if (!resolved) continue;
        auto frame = resolved->visibleWindowFrames.find(*windowID);
        if (frame == resolved->visibleWindowFrames.end()) continue;
        // Without a tab bar the window's own frame is the container; a bar belonging to the staged
        // pane widens it to the bar's container frame.
        Rect container = frame->second;
        for (const TabBarSpec& bar : resolved->tabBars) {
            if (bar.paneID == *paneID) {
                container = bar.containerFrame;
                break;
            }
        }
        const bool isFloating = layout.floatingPane && layout.floatingPane->isLeaf() &&
                                layout.floatingPane->id() == *paneID;
        out.emplace(display.uuid, CentredPane{display.uuid, *paneID, *windowID, container,
                                              display.visibleFrame, isFloating});
    }
    return out;
}

double StageRules::centreSize(double preference) {
    // NaN has to be caught here because it fails both comparisons in clamp and would come out
    // unchanged. Zero gives the default, not the minimum.
    if (preference == 0 || std::isnan(preference)) return defaultCentreSize;
    return std::clamp(preference, minimumCentreSize, maximumCentreSize);
}

// All four edges count as inside, so a click exactly on the container's right or bottom edge does
// not dismiss the stage.
bool StageRules::containsInclusive(const Rect& rect, double x, double y) {
    return x >= rect.x && x <= rect.maxX() && y >= rect.y && y <= rect.maxY();
}

StageRules::DimClick StageRules::dimClick(const std::optional<CentredPane>& staged, double x,
                                          double y) {
    if (staged && containsInclusive(staged->containerFrame, x, y)) return DimClick::container;
    return DimClick::dismiss;
}

namespace {

bool overlapsEnough(const Rect& a, const Rect& b) {
    // Disjoint rectangles give a negative extent: spans 0 to 100 and 150 to 200 yield 100 - 150 =
    // -50. Both extents must reach the minimum, so a long thin sliver does not count.
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.x, b.x);
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.y, b.y);
    return width >= StageRules::minimumOverlap && height >= StageRules::minimumOverlap;
}

}  // namespace

StageOrder StageRules::walk(const std::vector<StackedWindow>& aboveDim, uint32_t windowID,
                            int32_t ownerPID, std::optional<uint32_t> tray,
                            const std::set<uint32_t>& tabs, const Rect& display, int32_t ownPID) {
    // Rows must run front to back, since `seen` splits them into those in front of the centred
    // window and those between it and the dim. The first row that is not passed over decides the
    // verdict.
    bool seen = false;
    for (const StackedWindow& row : aboveDim) {
        if (!row.layer || !row.number || !row.ownerPID || !row.bounds) continue;
        if (*row.layer != 0 || !overlapsEnough(*row.bounds, display)) continue;
        if (*row.number == windowID) {
            seen = true;
            continue;
        }
        // The tray, the tabs and other windows of the centred window's application may sit on
        // either side of it.
        if ((tray && *row.number == *tray) || *row.ownerPID == ownerPID ||
            tabs.count(*row.number) > 0)
            continue;
        // A foreign window behind the centred one, or one of our own anywhere above the dim, is
        // mere disorder; only a foreign window met first is a cover.
        if (*row.ownerPID == ownPID || seen) return StageOrder::outOfOrder();
        return StageOrder::coveredBy(*row.ownerPID);
    }
    // Reaching the end without meeting the centred window means it is not above the dim.
    return seen ? StageOrder::inOrder() : StageOrder::outOfOrder();
}

std::optional<Rect> StageRules::landingTarget(const OrvaneState& state, uint32_t windowID,
                                              const std::string& displayUUID) {
    for (const DisplayInfo& display : state.displays) {
        if (display.uuid != displayUUID) continue;
        const DisplayLayouts layouts = state.activeLayouts();
        auto layout = layouts.find(displayUUID);
        if (layout == layouts.end()) return std::nullopt;
        std::optional<ResolvedPaneLayout> resolved =
            PaneLayoutEngine::computeLayout(layout->second, display.visibleFrame);
        if (!resolved) return std::nullopt;
        auto frame = resolved->visibleWindowFrames.find(windowID);
        if (frame == resolved->visibleWindowFrames.end()) return std::nullopt;
        return frame->second;
    }
    return std::nullopt;
}

bool StageRules::hasLanded(const Rect& b, const Rect& t) {
    const double tol = landingTolerance;
    auto near = [tol](double a, double b) { return std::abs(a - b) <= tol; };
    if (b.isWithin(t, tol)) return true;
    const bool inside = b.x >= t.x - tol && b.maxX() <= t.maxX() + tol && b.y >= t.y - tol &&
                        b.maxY() <= t.maxY() + tol;
    // A window smaller than its target also counts if it is centred horizontally and either
    // top-aligned or centred vertically. In a target 100 wide at x 0, a window 80 wide at x 10
    // shares the midpoint 50.
    return near(b.midX(), t.midX()) && inside && (near(b.y, t.y) || near(b.midY(), t.midY()));
}

}  // namespace orvane
