/*
 * Folds the pane trees of one or more sources into a single row of side-by-side columns for a
 * display. Each tree is flattened into leaves with proportional rectangles, each leaf goes to the
 * column its centre falls in, and the filled columns become new panes. The first source has a
 * special part: its distinct left edges set the number of columns, and its active pane and outer
 * ratio carry over. Later sources only add windows.
 */
#include "Geometry/LayoutCompaction.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Support/UUIDSource.h"

namespace orvane {

namespace {

// `centreFraction` lies in 0...0.999 and picks the column; `columnKey` is the left edge in whole
// points and serves to count columns. The active window is absent when the leaf's index is out of
// range.
struct Container {
    std::string paneID;
    std::vector<uint32_t> windowIDs;
    std::optional<uint32_t> activeWindowID;
    double centreFraction = 0;
    int64_t columnKey = 0;
};

struct Column {
    std::vector<uint32_t> windowIDs;
    std::optional<uint32_t> activeWindowID;
};

// The leaf is borrowed from the source's tree, which must stay in place while this is used.
struct PlacedLeaf {
    const PaneLeaf* leaf;
    Rect rect;
};

/// A plain proportional division: no gaps, no tab bars, ratios only clamped into 0...1.
void leafFrames(const PaneNode& node, const Rect& in, std::vector<PlacedLeaf>& into) {
    if (const PaneLeaf* leaf = node.leafIfAny()) {
        into.push_back({leaf, in});
        return;
    }
    const PaneSplit& split = node.asSplit();
    // NaN is handled first, because `clamp` would pass it through.
    const double ratio = std::isnan(split.ratio) ? 0.5 : std::clamp(split.ratio, 0.0, 1.0);
    Rect first = in;
    Rect second = in;
    if (split.axis == SplitAxis::horizontal) {
        first.width = in.width * ratio;
        second.x = in.x + first.width;
        // The second part is the remainder rather than a product of its own, so both parts fill
        // the rectangle.
        second.width = in.width - first.width;
    } else {
        first.height = in.height * ratio;
        second.y = in.y + first.height;
        second.height = in.height - first.height;
    }
    leafFrames(split.firstNode(), first, into);
    leafFrames(split.secondNode(), second, into);
}

// The limits lie just inside the range of `int64_t`, so the cast is reached only by values it can
// hold.
int64_t roundedKey(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= 9.0e18) return INT64_MAX;
    if (rounded <= -9.0e18) return INT64_MIN;
    return static_cast<int64_t>(rounded);
}

std::vector<Container> containers(const LayoutCompaction::Source& of) {
    const Rect& visible = of.display.visibleFrame;
    std::vector<PlacedLeaf> placed;
    leafFrames(of.tree, visible, placed);
    // Left to right, then top to bottom. This order decides how windows line up within a merged
    // column and whose active window is preferred.
    std::stable_sort(placed.begin(), placed.end(), [](const PlacedLeaf& a, const PlacedLeaf& b) {
        if (a.rect.x != b.rect.x) return a.rect.x < b.rect.x;
        return a.rect.y < b.rect.y;
    });
    std::vector<Container> result;
    result.reserve(placed.size());
    for (const PlacedLeaf& each : placed) {
        Container container;
        container.paneID = each.leaf->id;
        container.windowIDs = each.leaf->windowIDs;
        const int64_t index = each.leaf->activeIndex;
        if (index >= 0 && index < static_cast<int64_t>(container.windowIDs.size())) {
            container.activeWindowID = container.windowIDs[static_cast<std::size_t>(index)];
        }
        // Rounding gives stacked panes one key even when their left edges differ by a tiny
        // calculation error.
        container.columnKey = roundedKey(each.rect.x - visible.x);
        double fraction = each.rect.x + each.rect.width * 0.5 - visible.x;
        // Guards against dividing by zero; on a narrower frame the undivided figure is simply
        // clamped below.
        if (visible.width >= 1) fraction /= visible.width;
        if (std::isnan(fraction)) fraction = 0;
        container.centreFraction = std::max(0.0, std::min(fraction, 0.999));
        result.push_back(std::move(container));
    }
    return result;
}

/// Horizontal splits of equal shares: the first leaf, then the chain of the rest.
PaneNode evenRow(const std::vector<PaneNode>& leaves, std::size_t from,
                 std::optional<double> ratio) {
    // The caller must pass at least one leaf from `from` on, as the subtraction is unsigned.
    if (leaves.size() - from == 1) return leaves[from];
    // Each split shares out what is left: four leaves get 1/4, then 1/3, then 1/2 of the
    // remainder, a quarter of the row each. A given ratio applies to the outermost split only.
    const double share = ratio ? *ratio : 1.0 / static_cast<double>(leaves.size() - from);
    return PaneNode::split(makeUUID(), SplitAxis::horizontal, share, leaves[from],
                           evenRow(leaves, from + 1, std::nullopt));
}

void collectLeafIDs(const PaneNode& node, std::vector<std::string>& into) {
    if (const PaneLeaf* leaf = node.leafIfAny()) {
        into.push_back(leaf->id);
        return;
    }
    collectLeafIDs(node.asSplit().firstNode(), into);
    collectLeafIDs(node.asSplit().secondNode(), into);
}

}  // namespace

int64_t LayoutCompaction::maximumColumns(const DisplayInfo& on) {
    const double columns = on.visibleFrame.width / minimumColumnWidth;
    // The negated test also sends NaN to one column. Otherwise the fraction is cut off: room for
    // 2.9 columns gives 2.
    if (!(columns >= 2)) return 1;
    if (columns >= 1.0e6) return 1000000;
    return static_cast<int64_t>(columns);
}

std::optional<LayoutCompaction::Compacted> LayoutCompaction::compact(
    const std::vector<Source>& sources, const DisplayInfo& onto) {
    if (sources.empty()) return std::nullopt;

    std::vector<std::vector<Container>> perSource;
    perSource.reserve(sources.size());
    for (const Source& source : sources) perSource.push_back(containers(source));

    std::set<int64_t> keys;
    // Two stacked panes on the left and one on the right give two keys, hence at most two columns.
    for (const Container& container : perSource.front()) keys.insert(container.columnKey);
    const int64_t count =
        std::min<int64_t>(static_cast<int64_t>(keys.size()), maximumColumns(onto));
    if (count <= 0) {
        // The first source always has a leaf; this only guards the arithmetic below.
        return std::nullopt;
    }

    std::vector<Column> columns(static_cast<std::size_t>(count));
    std::optional<int64_t> activeColumn;
    for (std::size_t s = 0; s < perSource.size(); ++s) {
        for (const Container& container : perSource[s]) {
            // With two columns, a centre at 0.25 goes to column 0 and one at 0.75 to column 1. A
            // centre at exactly 0.5 goes to column 1.
            const auto index = std::min<int64_t>(
                count - 1,
                static_cast<int64_t>(container.centreFraction * static_cast<double>(count)));
            Column& column = columns[static_cast<std::size_t>(index)];
            column.windowIDs.insert(column.windowIDs.end(), container.windowIDs.begin(),
                                    container.windowIDs.end());
            // The first container with an active window decides, so earlier sources come before
            // later ones.
            if (!column.activeWindowID) column.activeWindowID = container.activeWindowID;
            if (s == 0 && sources[0].activePaneID && container.paneID == *sources[0].activePaneID) {
                activeColumn = index;
            }
        }
    }

    // A window listed twice (in two columns, or twice in one) keeps its first place only.
    std::set<uint32_t> placed;
    std::vector<PaneNode> leaves;
    // Columns left without windows are dropped, so a column's index may differ from its leaf's
    // position. With column 2 active and column 1 empty, one kept column lies below it, and its
    // leaf is number 1.
    int64_t keptBelowActive = 0;
    for (int64_t index = 0; index < count; ++index) {
        const Column& column = columns[static_cast<std::size_t>(index)];
        std::vector<uint32_t> windowIDs;
        for (uint32_t windowID : column.windowIDs) {
            if (placed.insert(windowID).second) windowIDs.push_back(windowID);
        }
        if (windowIDs.empty()) continue;
        int64_t activeIndex = 0;
        // If the active window already went to an earlier column, it is not found here and the
        // first tab is selected.
        if (column.activeWindowID) {
            auto found = std::find(windowIDs.begin(), windowIDs.end(), *column.activeWindowID);
            if (found != windowIDs.end()) activeIndex = found - windowIDs.begin();
        }
        if (activeColumn && index < *activeColumn) ++keptBelowActive;
        leaves.push_back(PaneNode::leaf(makeUUID(), std::move(windowIDs), activeIndex));
    }
    if (leaves.empty()) return std::nullopt;

    std::optional<double> firstRatio;
    if (leaves.size() == 2) {
        if (const PaneSplit* split = sources[0].tree.splitIfAny();
            split && split->axis == SplitAxis::horizontal) {
            // A row of two keeps the proportions of the first source's outer split, so 0.7 stays
            // 0.7 and not 0.5.
            firstRatio = split->ratio;
        }
    }
    PaneNode root = evenRow(leaves, 0, firstRatio);

    std::vector<std::string> ids;
    collectLeafIDs(root, ids);
    // The new leaves have fresh identifiers, so the active pane is named by position in the new
    // tree. If the active column was dropped, the next kept one to its right takes over, or the
    // first leaf when there is none.
    std::string active = ids.front();
    if (activeColumn && keptBelowActive < static_cast<int64_t>(ids.size())) {
        active = ids[static_cast<std::size_t>(keptBelowActive)];
    }
    return Compacted{std::move(root), std::move(active)};
}

}  // namespace orvane
