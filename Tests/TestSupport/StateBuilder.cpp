/*
 * Assembles test states from chained calls, which edit one stored state and return the builder.
 * Layouts given through `layout` and `tree` are held back in a list until `build`, when the full
 * set of displays, and so their topology key, is known. Displays therefore have to be added before
 * the windows placed on them, and a workspace before `layoutUnder` names it, while the held-back
 * layouts may come ahead of either.
 */
#include "TestSupport/StateBuilder.h"

namespace orvane::testing {

DisplayLayout tiledLayout(std::optional<PaneNode> root, std::optional<std::string> activePaneID) {
    DisplayLayout layout;
    if (root && !activePaneID) {
        // Follows first children down to a leaf: for a split of leaves A and B the active pane
        // becomes A. Without a root the active pane stays unset, and an id passed in is not
        // checked against the tree.
        const PaneNode* node = &*root;
        while (const PaneSplit* split = node->splitIfAny()) node = &split->firstNode();
        // The id is copied out before `root` is moved from below, as `node` points into it.
        activePaneID = node->id();
    }
    layout.rootPane = std::move(root);
    layout.activePaneID = std::move(activePaneID);
    return layout;
}

DisplayInfo builderDisplay(std::string uuid, int position) {
    // Position 2 gives x = 2000 and the name "Display 3".
    const double x = 1000.0 * position;
    return DisplayInfo{std::move(uuid), "Display " + std::to_string(position + 1),
                       Rect{x, 0, 1000, 800}, Rect{x, 25, 1000, 775}, position == 0};
}

std::vector<WindowRecord> observed(const OrvaneState& state, std::set<uint32_t> leaving) {
    std::vector<WindowRecord> result;
    for (const auto& [id, record] : state.windows) {
        // Ids in `leaving` that the state doesn't hold have no effect.
        if (!leaving.contains(id)) result.push_back(record);
    }
    return result;
}

StateBuilder& StateBuilder::display(std::string uuid) {
    // The position counts displays added as a full `DisplayInfo` too, whatever their real frames.
    return display(builderDisplay(std::move(uuid), static_cast<int>(state_.displays.size())));
}

StateBuilder& StateBuilder::display(DisplayInfo info) {
    state_.displays.push_back(std::move(info));
    return *this;
}

StateBuilder& StateBuilder::workspace(std::string id, std::string name) {
    // `activeSet_` lets `active` be called before the first workspace without being overridden
    // here.
    if (!activeSet_ && state_.workspaces.empty()) state_.activeWorkspaceID = id;
    state_.workspaces.push_back(Workspace{std::move(id), std::move(name), {}});
    return *this;
}

StateBuilder& StateBuilder::active(std::string workspaceID) {
    state_.activeWorkspaceID = std::move(workspaceID);
    activeSet_ = true;
    return *this;
}

StateBuilder& StateBuilder::layout(std::string workspaceID, std::string displayUUID,
                                   DisplayLayout layout) {
    layouts_.emplace_back(std::move(workspaceID), std::move(displayUUID), std::move(layout));
    return *this;
}

StateBuilder& StateBuilder::tree(std::string workspaceID, std::string displayUUID, PaneNode root,
                                 std::optional<std::string> activePaneID) {
    return layout(std::move(workspaceID), std::move(displayUUID),
                  tiledLayout(std::move(root), std::move(activePaneID)));
}

StateBuilder& StateBuilder::layoutUnder(std::string topologyKey, std::string workspaceID,
                                        std::string displayUUID, DisplayLayout layout) {
    // Applied at once, so an id not added yet is silently ignored.
    if (Workspace* workspace = state_.workspace(workspaceID)) {
        workspace->layoutsByTopology[topologyKey][displayUUID] = std::move(layout);
    }
    return *this;
}

StateBuilder& StateBuilder::windows(std::string workspaceID, std::string displayUUID,
                                    std::vector<uint32_t> ids) {
    // Adds records only; the panes that show these windows come from `tree` or `layout`.
    for (uint32_t id : ids) window(id, workspaceID, displayUUID);
    return *this;
}

StateBuilder& StateBuilder::window(uint32_t id, std::string workspaceID, std::string displayUUID,
                                   const std::function<void(WindowRecord&)>& edit) {
    // On a second builder display, x becomes 1100. A display not added yet leaves it at 100.
    double x = 100;
    for (const DisplayInfo& info : state_.displays) {
        if (info.uuid == displayUUID) x = info.visibleFrame.x + 100;
    }
    // The second argument repeats every hundred ids: windows 42 and 142 both get 542.
    WindowRecord record =
        WindowRecord::make(id, 500 + static_cast<int32_t>(id % 100), "com.example.app", "App",
                           "Window " + std::to_string(id), std::nullopt, Rect{x, 100, 400, 300},
                           std::move(displayUUID), std::move(workspaceID), false, false,
                           WindowKind::document, std::nullopt);
    if (edit) edit(record);
    // Filed under the `id` argument whatever `edit` did; a repeated id replaces the earlier
    // record.
    state_.windows[id] = std::move(record);
    return *this;
}

StateBuilder& StateBuilder::frozen(std::string displayUUID, std::string homeWorkspaceID) {
    // Inserted first, because `displayUUID` is moved from below.
    state_.pinnedDisplayUUIDs.insert(displayUUID);
    // The whole map is read, extended and set back, which keeps the homes of displays frozen
    // earlier.
    std::map<std::string, std::string> homes = state_.frozenHomeWorkspaceIDs();
    homes[std::move(displayUUID)] = std::move(homeWorkspaceID);
    state_.setFrozenHomeWorkspaceIDs(std::move(homes));
    return *this;
}

StateBuilder& StateBuilder::checkpointFrozen(bool value) {
    state_.checkpointFrozen = value;
    return *this;
}

OrvaneState StateBuilder::build() const {
    // Works on a copy, so the builder can be extended and built again under a new key.
    OrvaneState state = state_;
    const std::string key = state.currentTopology().rawValue;
    for (const auto& [workspaceID, displayUUID, layout] : layouts_) {
        // A layout for an unknown workspace is dropped; of two for the same workspace and display,
        // the later wins.
        if (Workspace* workspace = state.workspace(workspaceID)) {
            workspace->layoutsByTopology[key][displayUUID] = layout;
        }
    }
    return state;
}

}  // namespace orvane::testing
