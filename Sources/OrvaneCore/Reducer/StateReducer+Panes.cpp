/*
 * Finds panes and windows in pane trees, builds and tidies those trees, and writes changes back to
 * the shown layouts. The shown layouts are fetched as a copy, so a change to them takes hold only
 * once the copy is stored again. Functions that look through a whole state give up when its active
 * workspace does not resolve. A tree with no windows left is an absent value, not an empty node.
 */
#include <algorithm>
#include <set>

#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

std::optional<std::string> StateReducer::findPaneID(uint32_t containing, const PaneNode& in) {
    if (const PaneNode* leaf = in.findLeafContaining(containing)) return leaf->id();
    return std::nullopt;
}

std::optional<uint32_t> StateReducer::findActiveWindow(const PaneNode& in,
                                                       std::string_view paneID) {
    const PaneNode* found = in.findLeaf(paneID);
    if (found == nullptr) return std::nullopt;
    const PaneLeaf& leaf = found->asLeaf();
    // The index is signed, so negative values are ruled out before the cast, which would turn them
    // into huge positions. An empty leaf also ends here.
    if (leaf.activeIndex < 0 || leaf.activeIndex >= static_cast<int64_t>(leaf.windowIDs.size())) {
        return std::nullopt;
    }
    return leaf.windowIDs[static_cast<std::size_t>(leaf.activeIndex)];
}

std::optional<std::string> StateReducer::paneID(uint32_t containing, const OrvaneState& in) {
    if (!resolveWorkspaceIndex(in, in.activeWorkspaceID)) return std::nullopt;
    const std::optional<DisplayLayouts> shown = in.shownLayouts();
    if (!shown) return std::nullopt;
    for (const auto& [uuid, layout] : *shown) {
        for (const PaneNode* tree : layout.panes()) {
            if (auto found = findPaneID(containing, *tree)) return found;
        }
    }
    return std::nullopt;
}

std::optional<uint32_t> StateReducer::activeWindowID(const OrvaneState& in,
                                                     std::string_view paneID) {
    if (!resolveWorkspaceIndex(in, in.activeWorkspaceID)) return std::nullopt;
    const std::optional<DisplayLayouts> shown = in.shownLayouts();
    if (!shown) return std::nullopt;
    for (const auto& [uuid, layout] : *shown) {
        for (const PaneNode* tree : layout.panes()) {
            // A matching leaf whose active index is out of range yields nothing, and the search
            // goes on through the other trees.
            if (auto found = findActiveWindow(*tree, paneID)) return found;
        }
    }
    return std::nullopt;
}

// The reference leads into the given tree, so a caller that replaces the tree has to copy the ID
// first.
const std::string& StateReducer::firstLeafID(const PaneNode& in) {
    const PaneNode* node = &in;
    while (const PaneSplit* split = node->splitIfAny()) node = &split->firstNode();
    return node->id();
}

std::optional<PaneNode> StateReducer::buildBalancedInitialTree(
    const std::vector<WindowRecord>& windows, const DisplayInfo& display) {
    if (windows.empty()) return std::nullopt;
    if (windows.size() == 1) return PaneNode::leaf(makeUUID(), {windows.front().id}, 0);
    const double centreLine = display.visibleFrame.x + display.visibleFrame.width * 0.5;
    std::vector<uint32_t> left;
    std::vector<uint32_t> right;
    // Sorted by the window's middle: with the centre line at 800, a window at 500 that is 700 wide
    // has its middle at 850 and goes right. A middle exactly on the line goes right too.
    for (const WindowRecord& window : windows) {
        (window.frame.x + window.frame.width * 0.5 < centreLine ? left : right)
            .push_back(window.id);
    }
    // Both leaves need a window. At least two windows exist here, so the side that gives one up
    // keeps at least one.
    if (left.empty()) {
        left.push_back(right.front());
        right.erase(right.begin());
    } else if (right.empty()) {
        right.push_back(left.back());
        left.pop_back();
    }
    // Drawn in separate statements because C++ leaves the order of evaluating arguments open; this
    // fixes which ID goes to which node.
    std::string splitID = makeUUID();
    std::string firstID = makeUUID();
    std::string secondID = makeUUID();
    return PaneNode::split(std::move(splitID), SplitAxis::horizontal, 0.5,
                           PaneNode::leaf(std::move(firstID), std::move(left), 0),
                           PaneNode::leaf(std::move(secondID), std::move(right), 0));
}

// The transform runs on each main and floating tree shown, so it must return trees it has no
// business with as they are.
void StateReducer::mutateActivePaneTrees(
    OrvaneState& state, const std::function<PaneNode(const PaneNode&)>& transform) {
    if (!resolveWorkspaceIndex(state, state.activeWorkspaceID)) return;
    std::optional<DisplayLayouts> shown = state.shownLayouts();
    if (!shown) return;
    for (auto& [uuid, layout] : *shown) {
        if (layout.rootPane) layout.rootPane = transform(*layout.rootPane);
        if (layout.floatingPane) layout.floatingPane = transform(*layout.floatingPane);
    }
    state.setShownLayouts(shown);
}

void StateReducer::recordActivePaneID(const std::string& paneID, OrvaneState& in) {
    if (!resolveWorkspaceIndex(in, in.activeWorkspaceID)) return;
    std::optional<DisplayLayouts> shown = in.shownLayouts();
    if (!shown) return;
    for (auto& [uuid, layout] : *shown) {
        // Only main trees are searched, so the ID of a pane in a floating container changes
        // nothing.
        if (layout.rootPane && layout.rootPane->findLeaf(paneID) != nullptr) {
            layout.activePaneID = paneID;
            in.setShownLayouts(shown);
            return;
        }
    }
}

}  // namespace orvane

namespace orvane {

std::optional<PaneNode> StateReducer::tidiedTree(const std::optional<PaneNode>& existing,
                                                 const std::optional<std::string>& activePaneID,
                                                 const std::vector<WindowRecord>& windows,
                                                 const DisplayInfo& display) {
    std::set<uint32_t> wanted;
    for (const WindowRecord& window : windows) wanted.insert(window.id);
    std::optional<PaneNode> tree = existing;
    if (tree) {
        // Walks the windows of the original tree, since `tree` itself is replaced on each removal.
        for (uint32_t windowID : PaneLayoutEngine::allWindowIDs(*existing)) {
            if (wanted.count(windowID) > 0) continue;
            tree = PaneLayoutEngine::removeWindow(windowID, *tree);
            if (!tree) break;
        }
    }
    // Covers a missing tree and one emptied above; with no windows either, the result is absent.
    if (!tree) return buildBalancedInitialTree(windows, display);

    // Kept by value, because the loop below replaces the tree that the ID may come from.
    const std::string target = activePaneID && tree->findLeaf(*activePaneID) != nullptr
                                   ? *activePaneID
                                   : firstLeafID(*tree);
    const std::vector<uint32_t> held = PaneLayoutEngine::allWindowIDs(*tree);
    // With leaves [1, 2] and [3], the second one active and windows 2, 3 and 5 wanted, 1 has been
    // removed above and 5 joins the active leaf: [2] and [3, 5].
    for (const WindowRecord& window : windows) {
        if (std::find(held.begin(), held.end(), window.id) != held.end()) continue;
        // The window is in no leaf, so this is an insertion at the end of the target leaf.
        tree = PaneLayoutEngine::moveTab(*tree, window.id, target, std::nullopt);
    }
    return tree;
}

// Works on the caller's layouts in place. A tree that loses its last window becomes absent, while
// the display's entry stays.
void StateReducer::removeWindow(uint32_t windowID, DisplayLayouts& from,
                                const std::optional<std::string>& sparing) {
    for (auto& [uuid, layout] : from) {
        if (sparing && uuid == *sparing) continue;
        if (layout.rootPane)
            layout.rootPane = PaneLayoutEngine::removeWindow(windowID, *layout.rootPane);
        if (layout.floatingPane)
            layout.floatingPane = PaneLayoutEngine::removeWindow(windowID, *layout.floatingPane);
    }
}

}  // namespace orvane
