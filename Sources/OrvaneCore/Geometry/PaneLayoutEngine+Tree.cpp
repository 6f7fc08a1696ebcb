/*
 * Edits and queries pane trees whose nodes are never changed once they are made. An edit rebuilds
 * the nodes from the changed leaf up to the root and shares the remaining subtrees with the old
 * tree. Most operations supply a function for one leaf and leave the recursion, and the collapsing
 * of emptied splits, to a common helper. Operations that place a window first remove it from the
 * tree, so that it does not end up in two panes, and then look for the target in what is left.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "Geometry/PaneLayoutEngine.h"
#include "Model/OrvaneState.h"
#include "Support/UUIDSource.h"

namespace orvane {
namespace {

using NodePtr = std::shared_ptr<const PaneNode>;

// The result of editing a subtree: absent when it is unchanged (the caller keeps its own
// pointer, so untouched subtrees stay shared), a null pointer when it became empty,
// otherwise the new subtree.
using Edit = std::optional<NodePtr>;

NodePtr makeNode(PaneNode node) {
    return std::make_shared<const PaneNode>(std::move(node));
}

// The active index is stored unchecked; the callers bring it into range beforehand.
NodePtr makeLeaf(std::string id, std::vector<uint32_t> windowIDs, int64_t activeIndex) {
    return makeNode(PaneNode(PaneLeaf{std::move(id), std::move(windowIDs), activeIndex}));
}

int64_t lastIndex(const std::vector<uint32_t>& windowIDs) {
    return static_cast<int64_t>(windowIDs.size()) - 1;
}

bool treeContains(const std::vector<uint32_t>& windowIDs, uint32_t windowID) {
    return std::find(windowIDs.begin(), windowIDs.end(), windowID) != windowIDs.end();
}

// Applies `leafEdit` to every leaf; a split with one child left is replaced by it and one
// with none vanishes.
template <class LeafEdit>
Edit editLeaves(const PaneNode& node, LeafEdit& leafEdit) {
    if (const auto* leaf = node.leafIfAny()) return leafEdit(*leaf);
    const PaneSplit& split = node.asSplit();
    Edit first = editLeaves(*split.first, leafEdit);
    Edit second = editLeaves(*split.second, leafEdit);
    // Without a change on either side the split itself is reported as unchanged, so its parent
    // keeps the old pointer too.
    if (!first && !second) return std::nullopt;
    NodePtr a = first ? *first : split.first;
    NodePtr b = second ? *second : split.second;
    if (a && b)
        return makeNode(
            PaneNode(PaneSplit{split.id, split.axis, split.ratio, std::move(a), std::move(b)}));
    // If only one side is left, it moves up into the split's place and the split's ratio is
    // dropped. If both are gone, the null pointer tells the parent that this subtree is empty.
    return a ? a : b;
}

// Turns the three outcomes of an edit into two: an unchanged tree comes back as a copy of the
// root, and only an emptied one gives no value.
template <class LeafEdit>
std::optional<PaneNode> editTree(const PaneNode& root, LeafEdit leafEdit) {
    Edit edited = editLeaves(root, leafEdit);
    if (!edited) return root;
    if (!*edited) return std::nullopt;
    return **edited;
}

// For edits that never empty a tree.
template <class LeafEdit>
PaneNode editTreeKeeping(const PaneNode& root, LeafEdit leafEdit) {
    std::optional<PaneNode> edited = editTree(root, std::move(leafEdit));
    return edited ? std::move(*edited) : root;
}

// Replaces the active index of every leaf with that identifier.
template <class Transform>
PaneNode nodeTransform(const PaneNode& root, std::string_view paneID, Transform transform) {
    return editTreeKeeping(root, [&](const PaneLeaf& leaf) -> Edit {
        if (leaf.id != paneID) return std::nullopt;
        // The transform sees the leaf's windows and its current index and returns the new index.
        // The windows and the identifier stay as they are.
        return makeLeaf(leaf.id, leaf.windowIDs, transform(leaf.windowIDs, leaf.activeIndex));
    });
}

PaneNode insertWindow(uint32_t windowID, std::string_view paneID, std::optional<int64_t> atIndex,
                      const PaneNode& in) {
    return editTreeKeeping(in, [&](const PaneLeaf& leaf) -> Edit {
        if (leaf.id != paneID) return std::nullopt;
        std::vector<uint32_t> windowIDs = leaf.windowIDs;
        // Removing the window first makes the index refer to the list without it. Inserting 1 at
        // index 2 into [1, 2, 3] goes through [2, 3] to [2, 3, 1].
        windowIDs.erase(std::remove(windowIDs.begin(), windowIDs.end(), windowID), windowIDs.end());
        const auto count = static_cast<int64_t>(windowIDs.size());
        // Without an index the window goes to the end; an index outside the list is moved to the
        // nearer end. The inserted window becomes the active tab.
        const int64_t position = atIndex ? std::clamp<int64_t>(*atIndex, 0, count) : count;
        windowIDs.insert(windowIDs.begin() + position, windowID);
        return makeLeaf(leaf.id, std::move(windowIDs), position);
    });
}

// Returns the same pointer when the split is not found below this node, so only the path to the
// split is rebuilt. The ratio is stored as given, and the caller has to clamp it.
NodePtr withRatio(const NodePtr& node, std::string_view splitID, double ratio, bool& changed) {
    const PaneSplit* split = node->splitIfAny();
    if (!split) return node;
    // One flag serves both children because it is only ever set, never cleared.
    bool below = false;
    NodePtr first = withRatio(split->first, splitID, ratio, below);
    NodePtr second = withRatio(split->second, splitID, ratio, below);
    const bool matches = split->id == splitID;
    if (!below && !matches) return node;
    changed = true;
    return makeNode(PaneNode(PaneSplit{split->id, split->axis, matches ? ratio : split->ratio,
                                       std::move(first), std::move(second)}));
}

// Visits the first child before the second, which is left to right or top to bottom. The lists of
// windows, leaf identifiers and counts all take their order from here.
template <class Visit>
void forEachLeaf(const PaneNode& node, Visit& visit) {
    if (const auto* leaf = node.leafIfAny()) {
        visit(*leaf);
        return;
    }
    forEachLeaf(*node.asSplit().first, visit);
    forEachLeaf(*node.asSplit().second, visit);
}

}  // namespace

double PaneLayoutEngine::clampedRatio(double ratio) {
    // Comparisons with NaN are false, so std::clamp would pass it through and the sizes of the
    // panes would become NaN as well.
    if (std::isnan(ratio)) return maximumRatio;
    return std::clamp(ratio, minimumRatio, maximumRatio);
}

// No value means that the tree held nothing but this window. If the window is not in the tree, the
// result equals the input, so callers cannot tell from the result alone that something was
// removed.
std::optional<PaneNode> PaneLayoutEngine::removeWindow(uint32_t windowID, const PaneNode& from) {
    return editTree(from, [&](const PaneLeaf& leaf) -> Edit {
        auto found = std::find(leaf.windowIDs.begin(), leaf.windowIDs.end(), windowID);
        if (found == leaf.windowIDs.end()) return std::nullopt;
        const auto position = static_cast<int64_t>(found - leaf.windowIDs.begin());
        // A pane does not outlive its last window; the null pointer lets the neighbouring subtree
        // take over the space.
        if (leaf.windowIDs.size() == 1) return NodePtr{};
        std::vector<uint32_t> windowIDs = leaf.windowIDs;
        windowIDs.erase(windowIDs.begin() + position);
        // A window removed ahead of the active one shifts it down by one: in [1, 2, 3] with 3
        // active, removing 1 gives [2, 3] with index 1, still window 3. If the active window
        // itself goes, the index stays and selects the next tab.
        const int64_t active =
            position < leaf.activeIndex ? leaf.activeIndex - 1 : leaf.activeIndex;
        return makeLeaf(leaf.id, std::move(windowIDs),
                        std::clamp<int64_t>(active, 0, lastIndex(leaf.windowIDs) - 1));
    });
}

std::optional<PaneNode> PaneLayoutEngine::findLeaf(std::string_view id, const PaneNode& in) {
    if (const PaneNode* leaf = in.findLeaf(id)) return *leaf;
    return std::nullopt;
}

PaneNode PaneLayoutEngine::moveTab(const PaneNode& in, uint32_t windowID, std::string_view toPaneID,
                                   std::optional<int64_t> insertIndex) {
    // If the window was alone in the tree, nothing is left after the removal and the original tree
    // is used; the insertion then takes the old entry out itself.
    std::optional<PaneNode> without = removeWindow(windowID, in);
    return insertWindow(windowID, toPaneID, insertIndex, without ? *without : in);
}

PaneNode PaneLayoutEngine::selectTab(const PaneNode& in, std::string_view paneID, int64_t index) {
    return nodeTransform(in, paneID, [&](const std::vector<uint32_t>& windowIDs, int64_t) {
        // The inner maximum keeps the upper bound from falling below zero for a pane without
        // windows.
        return std::clamp<int64_t>(index, 0, std::max<int64_t>(lastIndex(windowIDs), 0));
    });
}

PaneNode PaneLayoutEngine::cycleTab(const PaneNode& in, std::string_view paneID, int64_t delta) {
    return nodeTransform(in, paneID,
                         [&](const std::vector<uint32_t>& windowIDs, int64_t active) -> int64_t {
                             // This also keeps the count below from being zero, which the
                             // remainder cannot be taken by.
                             if (windowIDs.empty()) return 0;
                             const auto count = static_cast<int64_t>(windowIDs.size());
                             // Each term is reduced first: active + delta could overflow for a
                             // delta from outside.
                             int64_t index = (active % count + delta % count) % count;
                             // The remainder keeps the sign of its left operand: from tab 0 of 3,
                             // a delta of -1 gives -1, which becomes tab 2.
                             return index < 0 ? index + count : index;
                         });
}

PaneNode PaneLayoutEngine::reorderTab(const PaneNode& in, std::string_view paneID,
                                      int64_t fromIndex, int64_t toIndex) {
    return editTreeKeeping(in, [&](const PaneLeaf& leaf) -> Edit {
        if (leaf.id != paneID) return std::nullopt;
        const auto count = static_cast<int64_t>(leaf.windowIDs.size());
        if (fromIndex < 0 || fromIndex >= count) return std::nullopt;
        // The source index must be valid, or nothing happens, while the target index is merely
        // brought into range.
        const int64_t to = std::clamp<int64_t>(toIndex, 0, count - 1);
        // A tab dropped on its own place leaves the leaf alone, including its active tab.
        if (to == fromIndex) return std::nullopt;
        std::vector<uint32_t> windowIDs = leaf.windowIDs;
        const uint32_t moved = windowIDs[static_cast<std::size_t>(fromIndex)];
        windowIDs.erase(windowIDs.begin() + fromIndex);
        // The target counts in the list after the removal, so it is the tab's final index: moving
        // 0 to 2 in [1, 2, 3, 4] gives [2, 3, 1, 4], with the moved tab active.
        windowIDs.insert(windowIDs.begin() + to, moved);
        return makeLeaf(leaf.id, std::move(windowIDs), to);
    });
}

std::optional<PaneNode> PaneLayoutEngine::splitPane(const PaneNode& in,
                                                    std::string_view targetPaneID,
                                                    const std::string& newPaneID, uint32_t windowID,
                                                    SplitEdge edge) {
    std::optional<PaneNode> without = removeWindow(windowID, in);
    // The target is looked up after the removal on purpose: a pane that held only this window is
    // gone by then and cannot be split by it.
    if (!without || !without->findLeaf(targetPaneID)) return std::nullopt;
    return editTreeKeeping(*without, [&](const PaneLeaf& leaf) -> Edit {
        if (leaf.id != targetPaneID) return std::nullopt;
        // The old pane keeps its identifier, tabs and active tab; only the split and the added
        // pane are new.
        NodePtr target = makeNode(PaneNode(leaf));
        NodePtr added = makeLeaf(newPaneID, {windowID}, 0);
        // The edge sets both the axis and the order, so the new pane may come before the old one.
        const bool first = insertsFirst(edge);
        return makeNode(PaneNode(PaneSplit{makeUUID(), axis(edge), newSplitRatio,
                                           first ? added : target, first ? target : added}));
    });
}

PaneNode PaneLayoutEngine::splitLeaf(const PaneNode& in, uint32_t containing, uint32_t newWindowID,
                                     SplitAxis axis) {
    // The target pane is found through a window it contains, and the new pane goes second, to the
    // right or below.
    std::optional<PaneNode> without = removeWindow(newWindowID, in);
    return editTreeKeeping(without ? *without : in, [&](const PaneLeaf& leaf) -> Edit {
        if (!treeContains(leaf.windowIDs, containing)) return std::nullopt;
        std::string splitID = makeUUID();
        NodePtr added = makeLeaf(makeUUID(), {newWindowID}, 0);
        return makeNode(PaneNode(PaneSplit{std::move(splitID), axis, newSplitRatio,
                                           makeNode(PaneNode(leaf)), std::move(added)}));
    });
}

PaneNode PaneLayoutEngine::addTab(const PaneNode& in, uint32_t targetWindowID,
                                  uint32_t newWindowID) {
    // Without this check the removal below would take out the very window that marks the target
    // pane.
    if (targetWindowID == newWindowID) return in;
    std::optional<PaneNode> without = removeWindow(newWindowID, in);
    return editTreeKeeping(without ? *without : in, [&](const PaneLeaf& leaf) -> Edit {
        if (!treeContains(leaf.windowIDs, targetWindowID)) return std::nullopt;
        std::vector<uint32_t> windowIDs = leaf.windowIDs;
        if (!treeContains(windowIDs, newWindowID)) windowIDs.push_back(newWindowID);
        // Read before the list is moved into the new leaf. The last tab becomes the active one.
        const int64_t last = lastIndex(windowIDs);
        return makeLeaf(leaf.id, std::move(windowIDs), last);
    });
}

PaneNode PaneLayoutEngine::resizeSplit(const PaneNode& in, std::string_view splitID, double ratio) {
    // A lone leaf has no ratio, so the root need not be copied into a shared node.
    if (!in.isSplit()) return in;
    bool changed = false;
    NodePtr root = std::make_shared<const PaneNode>(in);
    NodePtr resized = withRatio(root, splitID, clampedRatio(ratio), changed);
    // An unknown split identifier leaves the flag unset and the tree as it was.
    return changed ? *resized : in;
}

// The callback's missing value removes the leaf, unlike the inner edits, where a missing value
// means unchanged. The result has no value once all leaves are removed.
std::optional<PaneNode> PaneLayoutEngine::rewriteLeaves(
    const PaneNode& in, const std::function<std::optional<PaneLeaf>(const PaneLeaf&)>& edit) {
    return editTree(in, [&](const PaneLeaf& leaf) -> Edit {
        std::optional<PaneLeaf> rewritten = edit(leaf);
        if (!rewritten) return NodePtr();
        // An equal leaf is reported as unchanged, so a callback that returns its input unaltered
        // does not cause the tree to be rebuilt.
        if (*rewritten == leaf) return std::nullopt;
        return makeNode(PaneNode(std::move(*rewritten)));
    });
}

// The number of splits on the longest way down: 0 for a lone leaf, 1 for two panes, 2 when one of
// those is split again.
int64_t PaneLayoutEngine::splitDepth(const PaneNode& in) {
    const PaneSplit* split = in.splitIfAny();
    if (split == nullptr) return 0;
    return 1 + std::max(splitDepth(*split->first), splitDepth(*split->second));
}

std::vector<uint32_t> PaneLayoutEngine::allWindowIDs(const PaneNode& in) {
    std::vector<uint32_t> windowIDs;
    auto visit = [&](const PaneLeaf& leaf) {
        windowIDs.insert(windowIDs.end(), leaf.windowIDs.begin(), leaf.windowIDs.end());
    };
    forEachLeaf(in, visit);
    return windowIDs;
}

std::vector<std::string> PaneLayoutEngine::allLeafIDs(const PaneNode& in) {
    std::vector<std::string> ids;
    auto visit = [&](const PaneLeaf& leaf) { ids.push_back(leaf.id); };
    forEachLeaf(in, visit);
    return ids;
}

std::set<std::string> PaneLayoutEngine::allLeafIDs(const OrvaneState& in) {
    std::set<std::string> ids;
    auto visit = [&](const PaneLeaf& leaf) { ids.insert(leaf.id); };
    in.forEachLayout(
        [&](const Workspace&, const std::string&, const std::string&, const DisplayLayout& layout) {
            // Only the tiled tree is visited; identifiers of floating panes are not in the set.
            if (layout.rootPane) forEachLeaf(*layout.rootPane, visit);
        });
    return ids;
}

// The counts come in the same order as the list of leaf identifiers, so equal positions refer to
// the same pane.
std::vector<int64_t> PaneLayoutEngine::allLeafWindowCounts(const PaneNode& in) {
    std::vector<int64_t> counts;
    auto visit = [&](const PaneLeaf& leaf) {
        counts.push_back(static_cast<int64_t>(leaf.windowIDs.size()));
    };
    forEachLeaf(in, visit);
    return counts;
}

}  // namespace orvane
