/*
 * Adjusts split ratios to the size limits of windows, and works out which ratio a user changed by
 * dragging a window's edge. For the limits, the least and greatest extent of both children are
 * summed up from the leaves, then a ratio is chosen and the walk goes down into the rectangles it
 * yields. For a drag, the layout is computed afresh, the new frame is compared with the expected
 * one, and the tree is searched for the divider next to a moved edge. Both walks divide rectangles
 * with the same rounding as the layout does.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "Geometry/PaneLayoutEngine.h"

namespace orvane {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

/// A window's limit as the extents sum it: no length beyond the largest readable one counts,
/// so the sums over a tree stay finite whatever the tables hold.
double summable(double length) {
    // The comparison is false for NaN as well as for negative lengths, so both count as zero.
    return length > 0 ? std::min(length, maxReadableGeometryMagnitude) : 0;
}

struct Extent {
    double width = 0;
    double height = 0;
};

struct Chrome {
    double tabBarHeight;
    double inset;
    double gap;
};

// The smallest size at which the subtree's windows fit, with zero on an axis meaning that nothing
// is required there.
Extent minimumExtent(const PaneNode& node, const PaneLayoutEngine::MinimumSizes& minimums,
                     const Chrome& chrome) {
    if (const PaneLeaf* leaf = node.leafIfAny()) {
        double width = 0;
        double height = 0;
        for (uint32_t windowID : leaf->windowIDs) {
            auto found = minimums.find(windowID);
            if (found == minimums.end()) continue;
            // Any tab of the pane may be the shown one, so the pane has to suit the most demanding
            // of them.
            width = std::max(width, summable(found->second.width));
            height = std::max(height, summable(found->second.height));
        }
        // Bar and inset count only from two tabs on, as in the tiled layout.
        const bool tabbed = leaf->windowIDs.size() >= 2;
        return Extent{
            width > 0 ? width + (tabbed ? 2 * chrome.inset : 0) : 0,
            height > 0 ? height + (tabbed ? chrome.tabBarHeight + 2 * chrome.inset : 0) : 0};
    }
    const PaneSplit& split = node.asSplit();
    const Extent a = minimumExtent(split.firstNode(), minimums, chrome);
    const Extent b = minimumExtent(split.secondNode(), minimums, chrome);
    // The gap is added only when at least one side requires something, so that zero keeps meaning
    // no requirement. Minimums of 300 and 400 with a gap of 10 give 710, while 300 and 0 give 310.
    auto joined = [&](double x, double y) { return x + y > 0 ? x + y + chrome.gap : x + y; };
    if (split.axis == SplitAxis::horizontal)
        return Extent{joined(a.width, b.width), std::max(a.height, b.height)};
    return Extent{std::max(a.width, b.width), joined(a.height, b.height)};
}

// The largest size the subtree can use, with infinity for an unbounded axis. Infinity survives the
// sums, so one unbounded pane makes the whole split unbounded along its axis.
Extent maximumExtent(const PaneNode& node, const PaneLayoutEngine::MaximumSizes& maximums,
                     const Chrome& chrome) {
    if (const PaneLeaf* leaf = node.leafIfAny()) {
        // An empty pane has no window to limit it and can take up space without end.
        if (leaf->windowIDs.empty()) return Extent{infinity, infinity};
        double width = 0;
        double height = 0;
        bool unboundedWidth = false;
        bool unboundedHeight = false;
        for (uint32_t windowID : leaf->windowIDs) {
            auto found = maximums.find(windowID);
            // A missing entry and an entry without a value on an axis mean the same: no limit on
            // that axis. One such tab is enough to leave the pane unbounded there.
            const PaneLayoutEngine::MaximumSize* limit =
                found == maximums.end() ? nullptr : &found->second;
            if (limit && limit->width)
                width = std::max(width, summable(*limit->width));
            else
                unboundedWidth = true;
            if (limit && limit->height)
                height = std::max(height, summable(*limit->height));
            else
                unboundedHeight = true;
        }
        const bool tabbed = leaf->windowIDs.size() >= 2;
        return Extent{unboundedWidth ? infinity : width + (tabbed ? 2 * chrome.inset : 0),
                      unboundedHeight
                          ? infinity
                          : height + (tabbed ? chrome.tabBarHeight + 2 * chrome.inset : 0)};
    }
    const PaneSplit& split = node.asSplit();
    const Extent a = maximumExtent(split.firstNode(), maximums, chrome);
    const Extent b = maximumExtent(split.secondNode(), maximums, chrome);
    if (split.axis == SplitAxis::horizontal) {
        // Across the axis the larger maximum counts, so a window with a small limit does not hold
        // back its neighbour.
        return Extent{chrome.gap + a.width + b.width, std::max(a.height, b.height)};
    }
    return Extent{std::max(a.width, b.width), chrome.gap + a.height + b.height};
}

// Goes from the root down, because the length available to a child is known only once its parent's
// ratio is settled.
PaneNode enforce(const PaneNode& node, const Rect& rect,
                 const PaneLayoutEngine::MinimumSizes& minimums,
                 const PaneLayoutEngine::MaximumSizes& maximums, const Chrome& chrome) {
    const PaneSplit* split = node.splitIfAny();
    if (split == nullptr) return node;
    const bool horizontal = split->axis == SplitAxis::horizontal;
    const double length = horizontal ? rect.width : rect.height;
    // At least 1, since the share is divided by this length further down.
    const double u = std::max(length - chrome.gap, 1.0);
    auto along = [&](const Extent& extent) { return horizontal ? extent.width : extent.height; };
    const double mf = along(minimumExtent(split->firstNode(), minimums, chrome));
    const double ms = along(minimumExtent(split->secondNode(), minimums, chrome));
    const double maxFirst = along(maximumExtent(split->firstNode(), maximums, chrome));
    const double maxSecond = along(maximumExtent(split->secondNode(), maximums, chrome));

    const double desired = PaneLayoutEngine::clampedRatio(split->ratio) * u;
    // The first child must take whatever the second cannot. With 1000 to share and a second
    // maximum of 400, the first gets at least 600; an unbounded second child makes this term minus
    // infinity, and it drops out.
    const double lo = std::max(mf, u - maxSecond);
    const double hi = std::min(maxFirst, u - ms);
    double share;
    // When the minimums do not fit together, the space is shared in proportion to them: 600 points
    // for minimums of 300 and 600 become 200 and 400.
    if (u < mf + ms)
        share = u * mf / std::max(mf + ms, 1.0);
    else if (lo <= hi)
        share = std::clamp(desired, lo, hi);
    else
        share = std::min(u - ms, std::max(desired, mf));

    // The general ratio bounds have the last word, even where a window's limit asked for a share
    // outside them.
    double ratio = PaneLayoutEngine::clampedRatio(share / u);
    // A difference this small keeps the stored ratio, so that rounding alone does not alter the
    // tree.
    if (std::fabs(ratio - split->ratio) < 0.0005) ratio = split->ratio;

    // The kept ratio may lie slightly outside the bounds, hence the second clamp.
    const double a = std::round(u * PaneLayoutEngine::clampedRatio(ratio));
    const double b = std::max(u - a, 0.0);
    const Rect first =
        horizontal ? Rect{rect.x, rect.y, a, rect.height} : Rect{rect.x, rect.y, rect.width, a};
    const Rect second = horizontal ? Rect{rect.x + a + chrome.gap, rect.y, b, rect.height}
                                   : Rect{rect.x, rect.y + a + chrome.gap, rect.width, b};
    return PaneNode::split(split->id, split->axis, ratio,
                           enforce(split->firstNode(), first, minimums, maximums, chrome),
                           enforce(split->secondNode(), second, minimums, maximums, chrome));
}

bool holds(const PaneNode& node, uint32_t windowID) {
    return node.findLeafContaining(windowID) != nullptr;
}

// Finds the split whose divider a drag has moved. The frame is held by reference and must outlive
// the walk.
struct ResizeWalk {
    uint32_t windowID;
    const Rect& newFrame;
    double gap;
    bool leftMoved, rightMoved, topMoved, bottomMoved;
    double tabBarOffset;

    std::optional<PaneLayoutEngine::SplitResize> at(const PaneNode& node, const Rect& rect) const {
        const PaneSplit* split = node.splitIfAny();
        if (split == nullptr) return std::nullopt;
        const bool inFirst = holds(split->firstNode(), windowID);
        // Only the branch with the window is followed, because no other divider borders on it.
        if (!inFirst && !holds(split->secondNode(), windowID)) return std::nullopt;
        const bool horizontal = split->axis == SplitAxis::horizontal;
        const double span = (horizontal ? rect.width : rect.height) - gap;
        const double g = std::max(span, 1.0);
        const double a = std::round(g * PaneLayoutEngine::clampedRatio(split->ratio));
        const Rect first =
            horizontal ? Rect{rect.x, rect.y, a, rect.height} : Rect{rect.x, rect.y, rect.width, a};
        const Rect second = horizontal
                                ? Rect{rect.x + a + gap, rect.y, std::max(g - a, 1.0), rect.height}
                                : Rect{rect.x, rect.y + a + gap, rect.width, std::max(g - a, 1.0)};
        // The deepest split is asked first, since its divider lies closest to the window. An outer
        // split gets its turn only if no inner one explains the moved edge.
        if (auto inner =
                at(inFirst ? split->firstNode() : split->secondNode(), inFirst ? first : second)) {
            return inner;
        }
        const double inset = PaneLayoutEngine::defaultContainerInset;
        std::optional<double> ratio;
        if (horizontal) {
            // A window in the first child meets the divider with its right or bottom edge, one in
            // the second child with its left or top edge. Movement of the opposite edge is left to
            // an outer split.
            if (inFirst && rightMoved)
                ratio = (newFrame.x + newFrame.width + inset - rect.x) / g;
            else if (!inFirst && leftMoved)
                ratio = (newFrame.x - inset - gap - rect.x) / g;
        } else {
            if (inFirst && bottomMoved)
                ratio = (newFrame.y + newFrame.height + inset - rect.y) / g;
            else if (!inFirst && topMoved)
                ratio = (newFrame.y - tabBarOffset - gap - rect.y) / g;
        }
        if (!ratio) return std::nullopt;
        return PaneLayoutEngine::SplitResize{split->id, PaneLayoutEngine::clampedRatio(*ratio)};
    }
};

}  // namespace

PaneNode PaneLayoutEngine::enforceSizeLimits(const PaneNode& tree, const Rect& in,
                                             const MinimumSizes& minimums,
                                             const MaximumSizes& maximums, double tabBarHeight,
                                             double containerInset, double gap) {
    if (minimums.empty() && maximums.empty()) return tree;
    return enforce(tree, in, minimums, maximums, Chrome{tabBarHeight, containerInset, gap});
}

std::optional<PaneLayoutEngine::SplitResize> PaneLayoutEngine::inferSplitResize(
    const PaneNode& root, const Rect& bounds, uint32_t windowID, const Rect& newFrame, double gap) {
    // The gap must be the one the windows were laid out with, or edges nobody touched would seem
    // to have moved.
    const ResolvedPaneLayout layout =
        computeLayout(root, bounds, defaultTabBarHeight, defaultContainerInset, gap, std::nullopt,
                      std::nullopt, std::nullopt, 2);
    auto found = layout.visibleWindowFrames.find(windowID);
    // A hidden tab or a window outside the tree has no expected frame to compare with.
    if (found == layout.visibleWindowFrames.end()) return std::nullopt;
    const Rect& old = found->second;
    // Edges that differ by less than this many points count as unmoved, so small deviations do not
    // change a ratio.
    constexpr double threshold = 12;
    bool tabbed = false;
    for (const TabBarSpec& bar : layout.tabBars) {
        if (std::find(bar.windowIDs.begin(), bar.windowIDs.end(), windowID) != bar.windowIDs.end())
            tabbed = true;
    }
    const ResizeWalk walk{windowID,
                          newFrame,
                          gap,
                          std::fabs(newFrame.x - old.x) >= threshold,
                          std::fabs(newFrame.maxX() - old.maxX()) >= threshold,
                          std::fabs(newFrame.y - old.y) >= threshold,
                          std::fabs(newFrame.maxY() - old.maxY()) >= threshold,
                          tabbed ? defaultTabBarHeight + defaultContainerInset : 0};
    return walk.at(root, bounds);
}

}  // namespace orvane
