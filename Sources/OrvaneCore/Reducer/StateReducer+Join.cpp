/*
 * Joins a window to the pane of a target window, either as a new split or as a tab. The two
 * commands differ only in the insert function they pass to reduceJoinTarget, which finds where the
 * target sits, takes the window out of its old places, changes the tree or container, and lays out
 * the display. If the target is in a floating container, insert is not used and both commands add
 * a tab.
 */
#include <algorithm>
#include <utility>

#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

ReduceResult StateReducer::reduceTileWindow(OrvaneState state,
                                            const commands::TileWindow& command) {
    const auto& [windowID, targetWindowID, axis] = command;
    return reduceJoinTarget(state, windowID, targetWindowID, [=](const PaneNode& tree) {
        // A window cannot be split off from itself, so the tree is returned unchanged.
        if (windowID == targetWindowID) return tree;
        return PaneLayoutEngine::splitLeaf(tree, targetWindowID, windowID, axis);
    });
}

ReduceResult StateReducer::reduceTabWindow(OrvaneState state, const commands::TabWindow& command) {
    const auto& [windowID, targetWindowID] = command;
    return reduceJoinTarget(state, windowID, targetWindowID, [=](const PaneNode& tree) {
        return PaneLayoutEngine::addTab(tree, targetWindowID, windowID);
    });
}

// Both windows must exist, and the target is checked first. All changes go into a copy, so a
// failure further down leaves nothing half done.
ReduceResult StateReducer::reduceJoinTarget(
    OrvaneState state, uint32_t windowID, uint32_t targetWindowID,
    const std::function<PaneNode(const PaneNode&)>& insert) {
    const WindowRecord* target = std::as_const(state).window(targetWindowID);
    if (target == nullptr) return Failure{StateError{stateErrors::WindowNotFound{targetWindowID}}};
    const WindowRecord* window = std::as_const(state).window(windowID);
    if (window == nullptr) return Failure{StateError{stateErrors::WindowNotFound{windowID}}};

    const std::string workspaceID = target->workspaceID;
    // The display whose tree or container holds the target, which its record may not name yet:
    // joining beside it elsewhere would leave it in two leaves.
    std::string displayUUID = target->displayUUID;
    if (const Workspace* targetWorkspace = std::as_const(state).workspace(workspaceID)) {
        const auto stored =
            targetWorkspace->layoutsByTopology.find(state.currentTopology().rawValue);
        if (stored != targetWorkspace->layoutsByTopology.end()) {
            for (const auto& [uuid, layout] : stored->second) {
                if (layout.paneID(targetWindowID)) {
                    displayUUID = uuid;
                    break;
                }
            }
        }
    }
    // A target that is free on a display with a tiled tree has no pane to join: the window
    // would leave its own place and land nowhere.
    if (const Workspace* targetWorkspace = std::as_const(state).workspace(workspaceID)) {
        const auto stored =
            targetWorkspace->layoutsByTopology.find(state.currentTopology().rawValue);
        if (stored != targetWorkspace->layoutsByTopology.end()) {
            const auto found = stored->second.find(displayUUID);
            if (found != stored->second.end() && found->second.rootPane &&
                found->second.paneID(targetWindowID) == std::nullopt) {
                return Reduction{std::move(state), {}};
            }
        }
    }

    OrvaneState next = state;

    // A window coming from another workspace leaves every container there: the trees of
    // that workspace must not keep a window that now belongs elsewhere.
    if (window->workspaceID != workspaceID) {
        // Needed only across workspaces; within one workspace, the table edit below takes the
        // window out of its former place.
        removeFromContainers(windowID, window->workspaceID, false, next);
    }
    WindowRecord* joined = next.window(windowID);
    joined->displayUUID = displayUUID;
    joined->workspaceID = workspaceID;

    std::vector<SideEffect> effects;
    // If the workspace cannot be resolved, only the window's record changes and no layout effects
    // are produced.
    if (const std::optional<int64_t> index = resolveWorkspaceIndex(next, workspaceID)) {
        const std::string key = next.currentTopology().rawValue;
        Workspace& workspace = next.workspaces[static_cast<std::size_t>(*index)];
        DisplayLayouts table;
        if (auto stored = workspace.layoutsByTopology.find(key);
            stored != workspace.layoutsByTopology.end()) {
            table = stored->second;
        }
        removeWindow(windowID, table, displayUUID);

        DisplayLayout layout;
        // A display without an entry starts from an empty layout, which then takes the tiled
        // branch.
        if (auto found = table.find(displayUUID); found != table.end()) layout = found->second;

        const bool intoContainer =
            layout.floatingPane &&
            std::ranges::count(PaneLayoutEngine::allWindowIDs(*layout.floatingPane),
                               targetWindowID) > 0;
        // The target is in the container, so the window becomes a tab beside it and leaves this
        // display's tree. The display mode is not touched.
        if (intoContainer) {
            if (layout.rootPane)
                layout.rootPane = PaneLayoutEngine::removeWindow(windowID, *layout.rootPane);
            if (windowID != targetWindowID) {
                layout.floatingPane =
                    PaneLayoutEngine::addTab(*layout.floatingPane, targetWindowID, windowID);
            }
            layout.floatingAway.reset();
            layout.centeredPaneID.reset();
        } else {
            layout.mode = DisplayMode::tiled;
            // A zoom or centring left from before would refer to the arrangement as it was before
            // the join.
            layout.zoomedPaneID.reset();
            layout.centeredPaneID.reset();
            // The window joins the tiled tree, so it leaves this display's container.
            if (layout.floatingPane && windowID != targetWindowID) {
                layout.floatingPane =
                    PaneLayoutEngine::removeWindow(windowID, *layout.floatingPane);
                // Taking out the last window leaves no container, so its away mark goes too.
                if (!layout.floatingPane) layout.floatingAway.reset();
            }
            // Without a tree, the target becomes the only tab of a new leaf, giving insert
            // something to work on. Tiling window 8 onto a free window 5 starts from a leaf
            // holding 5 and splits it.
            const PaneNode base = layout.rootPane ? *layout.rootPane
                                                  : PaneNode::leaf(makeUUID(), {targetWindowID}, 0);
            layout.rootPane = insert(base);
            // Only a join that deepens the tree beyond the limit is refused. A tree already one
            // level over it can still take a tab that leaves its depth unchanged, but not a split
            // that adds another level.
            if (const int64_t depth = PaneLayoutEngine::splitDepth(*layout.rootPane);
                depth > PaneLayoutEngine::maximumSplitDepth &&
                depth > PaneLayoutEngine::splitDepth(base)) {
                return Failure{StateError{stateErrors::InvalidArgument{
                    "Cannot split the pane: a layout can nest at most " +
                    std::to_string(PaneLayoutEngine::maximumSplitDepth) + " splits"}}};
            }
        }
        // Reached only once the depth check has passed, so a refused split never gets into the
        // stored layouts.
        table[displayUUID] = std::move(layout);
        workspace.layoutsByTopology[key] = std::move(table);

        applyTiledLayoutEffects(next, effects,
                                LayoutPass().withFocusWindow(windowID).withRepositionAll());
    }
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

}  // namespace orvane
