/*
 * Turns a pane tree and a rectangle into window frames, tab bars and a list of hidden windows. A
 * recursive walk divides the rectangle at each split, and each leaf with windows adds its part to
 * one shared result. A zoomed pane replaces that walk, while a centred pane is laid out a second
 * time over the finished result. The overload for a whole display adds the floating tree last, so
 * its bars follow the tiled ones. The hidden list is sorted before it is returned, and must be
 * sorted again after anything is appended to it.
 */
#include <algorithm>
#include <cmath>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {
namespace {

struct Sizes {
    double tabBarHeight;
    double inset;
    double gap;
    // A pane gets a tab bar once it holds at least this many windows.
    int64_t tabBarFromTabs;
};

constexpr int64_t tiledTabBarFromTabs = 2;
// With a threshold of one, a floating pane shows its bar even for a single window.
constexpr int64_t floatingTabBarFromTabs = 1;

// The leaf must hold a window: for an empty list the upper bound would be -1, below the lower one,
// which std::clamp does not allow. Both callers check for that first.
int64_t clampedActiveIndex(const PaneLeaf& leaf) {
    return std::clamp<int64_t>(leaf.activeIndex, 0,
                               static_cast<int64_t>(leaf.windowIDs.size()) - 1);
}

void layOutLeaf(const PaneLeaf& leaf, const Rect& r, const Sizes& sizes, ResolvedPaneLayout& out) {
    if (leaf.windowIDs.empty()) return;
    const int64_t active = clampedActiveIndex(leaf);
    const uint32_t shown = leaf.windowIDs[static_cast<std::size_t>(active)];
    // Below the threshold the window fills the pane to its edges, with neither bar nor inset.
    if (static_cast<int64_t>(leaf.windowIDs.size()) < sizes.tabBarFromTabs) {
        out.visibleWindowFrames.insert_or_assign(shown, r);
        return;
    }
    // A bar never takes more than a quarter of its pane.
    const double bar = std::min(std::max(r.height * 0.25, 0.0), sizes.tabBarHeight);
    out.tabBars.push_back(
        TabBarSpec{leaf.id, Rect{r.x, r.y, r.width, bar}, r, leaf.windowIDs, active, false});
    // The inset applies on all four sides, the upper one measured from below the bar. In an 800 x
    // 600 pane with a bar of 30 and an inset of 4, the window starts at (4, 34) and measures 792 x
    // 562. In a tiny pane the size stops at zero instead of going negative.
    out.visibleWindowFrames.insert_or_assign(
        shown,
        Rect{r.x + sizes.inset, r.y + bar + sizes.inset, std::max(r.width - 2 * sizes.inset, 0.0),
             std::max(r.height - bar - 2 * sizes.inset, 0.0)});
    for (std::size_t position = 0; position < leaf.windowIDs.size(); ++position) {
        if (static_cast<int64_t>(position) != active)
            out.hiddenTabWindowIDs.push_back(leaf.windowIDs[position]);
    }
}

void walk(const PaneNode& node, const Rect& r, const Sizes& sizes, ResolvedPaneLayout& out) {
    if (const auto* leaf = node.leafIfAny()) {
        layOutLeaf(*leaf, r, sizes, out);
        return;
    }
    const PaneSplit& split = node.asSplit();
    // The division has to match the one used when sizes are enforced and resizes are inferred, or
    // those would work on other rectangles than the ones shown here.
    const auto division = PaneLayoutEngine::divide(r, split.axis, split.ratio, sizes.gap);
    walk(*split.first, division.first, sizes, out);
    walk(*split.second, division.second, sizes, out);
}

// Leaves and windows of a tree, to size the result once.
void countTree(const PaneNode& node, std::size_t& leaves, std::size_t& windows) {
    if (const auto* leaf = node.leafIfAny()) {
        ++leaves;
        windows += leaf->windowIDs.size();
        return;
    }
    countTree(*node.asSplit().first, leaves, windows);
    countTree(*node.asSplit().second, leaves, windows);
}

void sortHidden(ResolvedPaneLayout& layout) {
    std::sort(layout.hiddenTabWindowIDs.begin(), layout.hiddenTabWindowIDs.end());
}

bool contains(const std::vector<uint32_t>& windowIDs, uint32_t windowID) {
    return std::find(windowIDs.begin(), windowIDs.end(), windowID) != windowIDs.end();
}

// The zoomed leaf alone over the whole rectangle; every other window of the tree is hidden.
ResolvedPaneLayout zoomed(const PaneNode& root, const PaneLeaf& leaf, const Rect& r,
                          const Sizes& sizes) {
    ResolvedPaneLayout out;
    // An empty zoomed leaf shows nothing, but the windows of the other panes are still hidden
    // below.
    if (!leaf.windowIDs.empty()) {
        const int64_t active = clampedActiveIndex(leaf);
        const uint32_t shown = leaf.windowIDs[static_cast<std::size_t>(active)];
        // The window gets the whole rectangle although a bar may be added: here the bar's height
        // is not taken from the window, nor is it limited to a quarter of the pane.
        out.visibleWindowFrames.emplace(shown, r);
        if (leaf.windowIDs.size() > 1) {
            out.tabBars.push_back(TabBarSpec{leaf.id, Rect{r.x, r.y, r.width, sizes.tabBarHeight},
                                             r, leaf.windowIDs, active, true});
        }
        for (uint32_t windowID : leaf.windowIDs) {
            if (windowID != shown) out.hiddenTabWindowIDs.push_back(windowID);
        }
    }
    // The leaf's own windows were handled above, so they are skipped here; otherwise the shown
    // window would also be listed as hidden.
    for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(root)) {
        if (!contains(leaf.windowIDs, windowID)) out.hiddenTabWindowIDs.push_back(windowID);
    }
    sortHidden(out);
    return out;
}

}  // namespace

// The gap is taken off before the ratio is applied, and the second part gets what rounding leaves,
// so both parts and the gap add up to the full length. For a width of 1011, a gap of 10 and a
// share of 0.5, the first part is round(500.5) = 501 wide and the second starts at 511 with 500.
PaneLayoutEngine::SplitDivision PaneLayoutEngine::divide(const Rect& r, SplitAxis axis,
                                                         double ratio, double gap) {
    const double share = clampedRatio(ratio);
    if (axis == SplitAxis::horizontal) {
        const double available = std::max(r.width - gap, 0.0);
        const double first = std::round(available * share);
        return {first, Rect{r.x, r.y, first, r.height},
                Rect{r.x + first + gap, r.y, std::max(available - first, 0.0), r.height}};
    }
    const double available = std::max(r.height - gap, 0.0);
    const double first = std::round(available * share);
    return {first, Rect{r.x, r.y, r.width, first},
            Rect{r.x, r.y + first + gap, r.width, std::max(available - first, 0.0)}};
}

ResolvedPaneLayout PaneLayoutEngine::computeLayout(const PaneNode& root, const Rect& in,
                                                   double tabBarHeight, double containerInset,
                                                   double gap,
                                                   const std::optional<std::string>& zoomedPaneID,
                                                   const std::optional<std::string>& centeredPaneID,
                                                   const std::optional<Rect>& centeredFrame,
                                                   int64_t tabBarFromTabs) {
    const Sizes sizes{tabBarHeight, containerInset, gap, tabBarFromTabs};
    // Zoom goes before centring. An identifier that no longer matches a pane is ignored, and the
    // normal layout follows.
    if (zoomedPaneID) {
        if (const PaneNode* leaf = root.findLeaf(*zoomedPaneID))
            return zoomed(root, leaf->asLeaf(), in, sizes);
    }

    ResolvedPaneLayout out;
    std::size_t leaves = 0;
    std::size_t windows = 0;
    countTree(root, leaves, windows);
    // These are upper bounds: a leaf adds at most one bar, and a window is hidden at most once for
    // its place in the tree.
    out.tabBars.reserve(leaves);
    out.hiddenTabWindowIDs.reserve(windows);
    walk(root, in, sizes, out);
    sortHidden(out);

    const PaneNode* centred = centeredPaneID ? root.findLeaf(*centeredPaneID) : nullptr;
    if (!centred) return out;
    // A stored frame is fitted into the current rectangle, since it may have been set for a
    // different one.
    const Rect stage =
        centeredFrame ? clamp(*centeredFrame, in) : centeredRect(in, defaultCenteredSize);
    ResolvedPaneLayout alone;
    // Only the frames and bars of this second pass are used. Its hidden tabs are already in the
    // result, because the first walk met the same leaf with the same active tab. The pane's place
    // among the tiles stays reserved.
    walk(*centred, stage, Sizes{tabBarHeight, containerInset, gap, tiledTabBarFromTabs}, alone);
    for (const auto& [windowID, frame] : alone.visibleWindowFrames)
        out.visibleWindowFrames.insert_or_assign(windowID, frame);
    // The bar from the first walk goes before the new one is added, or the pane would have two.
    std::erase_if(out.tabBars,
                  [&](const TabBarSpec& bar) { return bar.paneID == *centeredPaneID; });
    out.tabBars.insert(out.tabBars.end(), std::make_move_iterator(alone.tabBars.begin()),
                       std::make_move_iterator(alone.tabBars.end()));
    out.centeredPaneID = centeredPaneID;
    return out;
}

ResolvedPaneLayout PaneLayoutEngine::computeLayout(const PaneNode& root, const Rect& in,
                                                   const DisplayLayout& layout) {
    return computeLayout(root, in, defaultTabBarHeight, defaultContainerInset, defaultGap,
                         layout.zoomedPaneID, layout.centeredPaneID, layout.centeredFrame,
                         tiledTabBarFromTabs);
}

std::optional<ResolvedPaneLayout> PaneLayoutEngine::computeLayout(const DisplayLayout& layout,
                                                                  const Rect& in) {
    if (!layout.rootPane && !layout.floatingPane) return std::nullopt;
    ResolvedPaneLayout out =
        layout.rootPane ? computeLayout(*layout.rootPane, in, layout) : ResolvedPaneLayout::empty();
    if (!layout.floatingPane) return out;

    // A centred pane hides the floating windows just as putting them away does.
    if (layout.isFloatingPutAway() || layout.centeredPaneID) {
        for (uint32_t windowID : allWindowIDs(*layout.floatingPane))
            out.hiddenTabWindowIDs.push_back(windowID);
    } else {
        // The floating tree is laid out like a tiled one inside its own rectangle, without zoom or
        // centring.
        ResolvedPaneLayout container =
            computeLayout(*layout.floatingPane, floatingRect(in, layout), defaultTabBarHeight,
                          defaultContainerInset, defaultGap, std::nullopt, std::nullopt,
                          std::nullopt, floatingTabBarFromTabs);
        for (const auto& [windowID, slot] : container.visibleWindowFrames) {
            Rect frame = slot;
            if (layout.floatingFits) {
                if (auto fit = layout.floatingFits->find(windowID);
                    fit != layout.floatingFits->end()) {
                    // The window keeps the size it asked for, at the top of its slot and centred
                    // across it.
                    const double width =
                        std::round(std::min(slot.width, fit->second.width.value_or(slot.width)));
                    // An axis without a requested size keeps the slot's length, and a request
                    // larger than the slot is cut to it.
                    const double height =
                        std::round(std::min(slot.height, fit->second.height.value_or(slot.height)));
                    // A window asking for 400 in a slot 600 wide at x = 100 is placed at x = 200.
                    frame = Rect{std::round(slot.x + (slot.width - width) * 0.5), slot.y, width,
                                 height};
                }
            }
            out.visibleWindowFrames.insert_or_assign(windowID, frame);
        }
        out.hiddenTabWindowIDs.insert(out.hiddenTabWindowIDs.end(),
                                      container.hiddenTabWindowIDs.begin(),
                                      container.hiddenTabWindowIDs.end());
        out.tabBars.insert(out.tabBars.end(), std::make_move_iterator(container.tabBars.begin()),
                           std::make_move_iterator(container.tabBars.end()));
    }
    // The floating windows were appended behind an already sorted list.
    sortHidden(out);
    return out;
}

}  // namespace orvane
