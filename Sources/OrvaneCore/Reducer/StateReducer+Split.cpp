#include <set>
#include <utility>
#include <vector>

#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

ReduceResult StateReducer::reduceSplitPaneWithWindow(OrvaneState state,
                                                     const commands::SplitPaneWithWindow& command) {
    const auto& [windowID, targetPaneID, edge] = command;
    const WindowRecord* window = std::as_const(state).window(windowID);
    if (window == nullptr) return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    const auto unchanged = [&state] { return Reduction{std::move(state), {}}; };
    if (!resolveWorkspaceIndex(state, state.activeWorkspaceID)) return unchanged();
    const std::optional<DisplayLayouts> shown = state.shownLayouts();
    if (!shown) return unchanged();

    std::string displayUUID;
    const PaneNode* targetRoot = nullptr;
    for (const auto& [uuid, layout] : *shown) {
        if (layout.rootPane && layout.rootPane->findLeaf(targetPaneID) != nullptr) {
            displayUUID = uuid;
            targetRoot = &*layout.rootPane;
            break;
        }
    }
    if (targetRoot == nullptr) return unchanged();
    const std::optional<PaneNode> remaining = PaneLayoutEngine::removeWindow(windowID, *targetRoot);
    if (!remaining || remaining->findLeaf(targetPaneID) == nullptr) return unchanged();

    const std::string newPaneID = makeUUID();
    const std::optional<PaneNode> newRoot =
        PaneLayoutEngine::splitPane(*remaining, targetPaneID, newPaneID, windowID, edge);
    if (!newRoot) return unchanged();
    if (const int64_t depth = PaneLayoutEngine::splitDepth(*newRoot);
        depth > PaneLayoutEngine::maximumSplitDepth &&
        depth > PaneLayoutEngine::splitDepth(*targetRoot)) {
        return Failure{StateError{stateErrors::InvalidArgument{
            "Cannot split the pane: a layout can nest at most " +
            std::to_string(PaneLayoutEngine::maximumSplitDepth) + " splits"}}};
    }
    const std::optional<std::string> sourcePaneID = paneID(windowID, state);

    OrvaneState next = state;
    // The window leaves every container of its own workspace, also of one that is not shown,
    // before it takes the workspace the target display shows; else a hidden workspace's tree
    // would keep it too. Layouts of other display sets stay unless it changes workspace. A
    // pinned window takes that workspace as well, as joining gives it the target's: the rules
    // that file a window by its record then find it where it is.
    const std::string newWorkspaceID = next.shownWorkspaceID(displayUUID);
    removeFromContainers(windowID, window->workspaceID, window->workspaceID == newWorkspaceID,
                         next);

    DisplayLayouts layouts = next.activeLayouts();
    removeWindow(windowID, layouts, displayUUID);
    DisplayLayout& layout = layouts[displayUUID];
    if (layout.floatingPane) {
        layout.floatingPane = PaneLayoutEngine::removeWindow(windowID, *layout.floatingPane);
        if (!layout.floatingPane) layout.floatingAway.reset();
    }
    layout.rootPane = newRoot;
    layout.zoomedPaneID.reset();
    layout.activePaneID = newPaneID;
    layout.centeredPaneID.reset();
    next.setShownLayouts(layouts);

    WindowRecord* moved = next.window(windowID);
    moved->displayUUID = displayUUID;
    moved->workspaceID = newWorkspaceID;
    moved->isFloating = false;

    std::set<uint32_t> revealed{windowID};
    if (sourcePaneID) {
        if (const std::optional<uint32_t> shownTab = activeWindowID(next, *sourcePaneID))
            revealed.insert(*shownTab);
    }
    std::vector<SideEffect> effects;
    effects.emplace_back(
        effects::UnparkWindows{std::vector<uint32_t>(revealed.begin(), revealed.end())});
    applyTiledLayoutEffects(next, effects,
                            LayoutPass().withFocusWindow(windowID).withForcedFrames(revealed));
    appendCheckpoint(next, effects);
    return Reduction{std::move(next), std::move(effects)};
}

}  // namespace orvane
