/*
 * Turns a requested arrangement, a tree of splits and tab groups over window numbers, into a tiled
 * layout on one display of one workspace. The request is checked first, so a missing workspace,
 * display or window fails before anything has changed. The named windows are then taken out of
 * their old containers in a copy of the state, a pane tree with fresh identifiers is built, and
 * that tree is joined to what the display already holds. Last come the side effects, directly when
 * the workspace is active and otherwise through a workspace switch.
 */
#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Reconcile/LayoutReconciler.h"
#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

/// Every window number of the arrangement in tree order, first subtree before second, tab
/// order within a pane; repeats kept.
void collectWindowIDs(const ArrangedNode& node, std::vector<uint32_t>& into) {
    if (const auto* tabs = std::get_if<ArrangedNode::Tabs>(&node.variant())) {
        into.insert(into.end(), tabs->windowIDs.begin(), tabs->windowIDs.end());
        return;
    }
    // std::get throws if the node is neither kind, so a third kind of node would need its own
    // branch here and in buildPaneTree.
    const auto& split = std::get<ArrangedNode::Split>(node.variant());
    collectWindowIDs(*split.first, into);
    collectWindowIDs(*split.second, into);
}

// A finished subtree together with the pane that holds the focus window, empty when the subtree
// does not hold it.
struct BuiltTree {
    PaneNode tree;
    std::optional<std::string> focusPaneID;
};

/// The pane tree in the arrangement's shape, a fresh identifier for every node. A window
/// the arrangement names more than once keeps its first place only: a window sits in one
/// pane, once.
BuiltTree buildPaneTree(const ArrangedNode& node, std::optional<uint32_t> focus,
                        std::set<uint32_t>& placed) {
    if (const auto* tabs = std::get_if<ArrangedNode::Tabs>(&node.variant())) {
        std::vector<uint32_t> windowIDs;
        for (uint32_t windowID : tabs->windowIDs) {
            // The set is shared by the whole recursion, so the first place in tree order wins:
            // panes [7, 8] and [8, 9] become [7, 8] and [9].
            if (placed.insert(windowID).second) windowIDs.push_back(windowID);
        }
        int64_t activeIndex = 0;
        bool holdsFocus = false;
        if (focus) {
            // The search runs on the filtered list, so the index fits the stored tabs and at most
            // one pane of the tree can claim the focus. With tabs [4, 9, 6] and focus 9 the active
            // index is 1; without a match it stays 0.
            auto position = std::ranges::find(windowIDs, *focus);
            if (position != windowIDs.end()) {
                activeIndex = position - windowIDs.begin();
                holdsFocus = true;
            }
        }
        std::string id = makeUUID();
        BuiltTree built{PaneNode::leaf(id, std::move(windowIDs), activeIndex), std::nullopt};
        if (holdsFocus) built.focusPaneID = std::move(id);
        return built;
    }
    const auto& split = std::get<ArrangedNode::Split>(node.variant());
    std::string id = makeUUID();
    // These must stay two statements in this order. As arguments of one call their evaluation
    // order would be unspecified, and with it which pane keeps a repeated window.
    BuiltTree first = buildPaneTree(*split.first, focus, placed);
    BuiltTree second = buildPaneTree(*split.second, focus, placed);
    return BuiltTree{PaneNode::split(std::move(id), split.axis, split.ratio, std::move(first.tree),
                                     std::move(second.tree)),
                     first.focusPaneID ? first.focusPaneID : second.focusPaneID};
}

/// A balanced tree of the workspace's documents on the display that are not away, not
/// named by the arrangement and not held by a floating container.
std::optional<PaneNode> untiledWindowsTree(const OrvaneState& state, const std::string& workspaceID,
                                           const DisplayInfo& display,
                                           const std::set<uint32_t>& excluding,
                                           const std::set<uint32_t>& contained) {
    std::vector<WindowRecord> windows;
    for (const auto& [id, window] : state.windows) {
        // The exclusion set is needed because the caller has already given the named windows this
        // workspace and display, so they would pass the other tests and be placed twice.
        if (window.workspaceID == workspaceID && window.displayUUID == display.uuid &&
            window.isDocument() && !window.isAway() && excluding.count(id) == 0 &&
            contained.count(id) == 0) {
            windows.push_back(window);
        }
    }
    return StateReducer::buildBalancedInitialTree(windows, display);
}

}  // namespace

ReduceResult StateReducer::reduceApplyArrangement(OrvaneState state,
                                                  const commands::ApplyArrangement& command) {
    const auto& [arrangement] = command;
    const std::optional<int64_t> workspaceIndex =
        resolveWorkspaceIndex(state, arrangement.workspaceID);
    if (!workspaceIndex)
        return Failure{StateError{stateErrors::WorkspaceNotFound{arrangement.workspaceID}}};
    const DisplayInfo* display = nullptr;
    for (const DisplayInfo& candidate : state.displays) {
        if (candidate.uuid == arrangement.displayUUID) {
            display = &candidate;
            break;
        }
    }
    if (display == nullptr)
        return Failure{StateError{stateErrors::DisplayNotFound{arrangement.displayUUID}}};
    std::vector<uint32_t> ids;
    collectWindowIDs(arrangement.root, ids);
    // Every window is checked before the first change, which is also why the later loop can use
    // the looked-up record without a null test.
    for (uint32_t id : ids) {
        if (std::as_const(state).window(id) == nullptr)
            return Failure{StateError{stateErrors::WindowNotFound{id}}};
    }

    const std::string workspaceID = state.workspaces[static_cast<std::size_t>(*workspaceIndex)].id;
    // Taken from the untouched state, as the baseline for finding the windows that become visible.
    const std::set<uint32_t> visibleBefore = LayoutReconciler::desiredVisibleWindowIDs(state);
    const std::set<uint32_t> named(ids.begin(), ids.end());

    OrvaneState next = state;
    for (uint32_t id : named) {
        // A named window may sit in any workspace, so it is removed from all of them, and with
        // false for every topology, not just the current one. The loop walks the old state while
        // the copy is edited.
        for (const Workspace& workspace : state.workspaces)
            removeFromContainers(id, workspace.id, false, next);
        WindowRecord* window = next.window(id);
        window->workspaceID = workspaceID;
        window->displayUUID = display->uuid;
        window->isFloating = false;
    }

    const std::string key = next.currentTopology().rawValue;
    Workspace& workspace = next.workspaces[static_cast<std::size_t>(*workspaceIndex)];
    // Read only after the removals above, so this layout no longer holds a named window. It stays
    // default-built when nothing is stored for this topology and display.
    DisplayLayout old;
    if (auto table = workspace.layoutsByTopology.find(key);
        table != workspace.layoutsByTopology.end()) {
        if (auto found = table->second.find(display->uuid); found != table->second.end())
            old = found->second;
    }
    for (uint32_t id : named) old.floatingFrames.erase(id);

    std::set<uint32_t> placed;
    BuiltTree built = buildPaneTree(arrangement.root, arrangement.focusWindowID, placed);
    const std::string focusPaneID =
        built.focusPaneID ? *built.focusPaneID : firstLeafID(built.tree);

    std::optional<PaneNode> existing;
    // A tiled display keeps its present tree, which may be empty. In another mode a tree is built
    // from the workspace's remaining windows there, so that they get panes as well.
    if (old.mode == DisplayMode::tiled) {
        existing = old.rootPane;
    } else {
        existing = untiledWindowsTree(next, workspaceID, *display, named,
                                      floatingContainerWindowIDs(next, false));
    }

    DisplayLayout layout = old;
    layout.mode = DisplayMode::tiled;
    // What was there becomes the first half and the arrangement the second, at equal shares. With
    // nothing to keep, the arrangement fills the display alone.
    layout.rootPane = existing ? PaneNode::split(makeUUID(), SplitAxis::horizontal, 0.5,
                                                 std::move(*existing), std::move(built.tree))
                               : std::move(built.tree);
    // Zoom and centring refer to panes of the earlier layout, so they are cleared while the active
    // pane moves into the new tree.
    layout.zoomedPaneID.reset();
    layout.activePaneID = focusPaneID;
    layout.centeredPaneID.reset();
    workspace.layoutsByTopology[key][display->uuid] = std::move(layout);

    std::vector<SideEffect> effects;
    if (workspaceID == next.activeWorkspaceID) {
        std::vector<uint32_t> newlyVisible;
        // With 3 and 5 visible before and 3, 5 and 8 now, only 8 is unparked.
        for (uint32_t id : LayoutReconciler::desiredVisibleWindowIDs(next)) {
            if (visibleBefore.count(id) == 0) newlyVisible.push_back(id);
        }
        if (!newlyVisible.empty())
            effects.emplace_back(effects::UnparkWindows{std::move(newlyVisible)});
        applyTiledLayoutEffects(
            next, effects,
            LayoutPass().withFocusWindow(arrangement.focusWindowID).withRepositionAll());
        appendCheckpoint(next, effects);
        return Reduction{std::move(next), std::move(effects)};
    }

    // The new layout is already stored in the copy, so the switch works from it. The focus effect
    // is appended afterwards and therefore comes last in the list.
    ReduceResult switched = reduceSwitchWorkspace(next, commands::SwitchWorkspace{workspaceID});
    if (!switched.ok()) return Failure{StateError{stateErrors::WorkspaceNotFound{workspaceID}}};
    Reduction result = std::move(switched).value();
    if (arrangement.focusWindowID)
        result.effects.emplace_back(effects::FocusWindow{*arrangement.focusWindowID});
    return result;
}

}  // namespace orvane
