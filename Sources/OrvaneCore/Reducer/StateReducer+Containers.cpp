/*
 * Keeps the stored layouts in step with where a window belongs: one function takes a window out of
 * a workspace's panes, another adds it to a display's tiled tree, and a third reads the tree
 * currently shown. Layouts are stored per workspace, then per topology, then per display, and the
 * current topology decides which of them count as live. Both editing functions change the given
 * state in place and leave the window's own record to the caller.
 */
#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

// Removes the window from the workspace's floating and tiled panes and returns the display it was
// on under the current topology. Nothing is returned if the workspace is unknown or the window sat
// only in layouts of other topologies, although those are edited too unless the flag limits the
// work.
std::optional<std::string> StateReducer::removeFromContainers(uint32_t windowID,
                                                              std::string_view workspaceID,
                                                              bool currentTopologyOnly,
                                                              OrvaneState& in) {
    const std::string current = in.currentTopology().rawValue;
    Workspace* workspace = in.workspace(workspaceID);
    if (workspace == nullptr) return std::nullopt;
    std::optional<std::string> result;
    for (auto& [key, layouts] : workspace->layoutsByTopology) {
        if (currentTopologyOnly && key != current) continue;
        for (auto& [uuid, layout] : layouts) {
            if (layout.floatingPane &&
                layout.floatingPane->findLeafContaining(windowID) != nullptr) {
                if (key == current) result = uuid;
                layout.floatingPane =
                    PaneLayoutEngine::removeWindow(windowID, *layout.floatingPane);
                // The put-away state describes the floating pane, so it goes when the last window
                // leaves it.
                if (!layout.floatingPane) layout.floatingAway.reset();
            } else if (layout.rootPane &&
                       layout.rootPane->findLeafContaining(windowID) != nullptr) {
                if (key == current) result = uuid;
                layout.rootPane = PaneLayoutEngine::removeWindow(windowID, *layout.rootPane);
                // Removing a window can remove its pane. A zoom on a pane that no longer exists is
                // dropped together with the centring; a zoom on a surviving pane stays.
                if (layout.zoomedPaneID &&
                    (!layout.rootPane ||
                     layout.rootPane->findLeaf(*layout.zoomedPaneID) == nullptr)) {
                    layout.zoomedPaneID.reset();
                    layout.centeredPaneID.reset();
                }
            }
        }
    }
    return result;
}

// Adds the window as the selected last tab of the display's active pane. An index out of range or
// a floating display changes nothing.
void StateReducer::joinContainer(uint32_t windowID, int64_t workspaceIndex,
                                 std::string_view displayUUID, OrvaneState& in) {
    if (workspaceIndex < 0 || workspaceIndex >= static_cast<int64_t>(in.workspaces.size())) return;
    const std::string key = in.currentTopology().rawValue;
    const std::string display(displayUUID);
    Workspace& workspace = in.workspaces[static_cast<std::size_t>(workspaceIndex)];

    DisplayLayout layout;
    const DisplayLayout* stored = nullptr;
    if (auto layouts = workspace.layoutsByTopology.find(key);
        layouts != workspace.layoutsByTopology.end()) {
        if (auto found = layouts->second.find(display); found != layouts->second.end())
            stored = &found->second;
    }
    if (stored != nullptr) {
        if (stored->mode == DisplayMode::floating) return;
        layout = *stored;
    } else {
        // With nothing stored for this workspace, the mode of the layout now shown on the display
        // is adopted, so a floating display is respected here as well.
        if (auto shown = in.shownLayout(display)) layout.mode = shown->mode;
        if (layout.mode == DisplayMode::floating) return;
    }

    if (!layout.rootPane) {
        std::string paneID = makeUUID();
        layout.rootPane = PaneNode::leaf(paneID, {windowID}, 0);
        layout.activePaneID = std::move(paneID);
    } else {
        // The active pane may name a leaf that removeFromContainers has since taken away, so it is
        // checked against the tree and replaced by the first leaf if missing.
        const std::string pane =
            layout.activePaneID && layout.rootPane->findLeaf(*layout.activePaneID) != nullptr
                ? *layout.activePaneID
                : firstLeafID(*layout.rootPane);
        // Out of the tree (kept when that would empty it), then the last tab of the pane.
        PaneNode tree = PaneLayoutEngine::moveTab(*layout.rootPane, windowID, pane, std::nullopt);
        if (const PaneNode* leaf = tree.findLeaf(pane)) {
            const auto& tabs = leaf->asLeaf().windowIDs;
            auto position = std::find(tabs.begin(), tabs.end(), windowID);
            // The tab's position is looked up after the move, because taking the window out of the
            // same pane shifts the other tabs.
            if (position != tabs.end())
                tree = PaneLayoutEngine::selectTab(tree, pane, position - tabs.begin());
        }
        layout.rootPane = std::move(tree);
        layout.activePaneID = pane;
    }
    // The edited copy is written back only here; the subscripts create the topology and display
    // entries if they were absent.
    workspace.layoutsByTopology[key][display] = std::move(layout);
}

// An empty result means either that the display shows no layout or that its layout has no tiled
// tree.
std::optional<PaneNode> StateReducer::activeTree(const OrvaneState& state,
                                                 std::string_view displayUUID) {
    const std::optional<DisplayLayout> layout = state.shownLayout(displayUUID);
    if (!layout) return std::nullopt;
    return layout->rootPane;
}

}  // namespace orvane
