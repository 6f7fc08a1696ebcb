/*
 * Carries out the tab commands on a copy of the state and collects the window effects that bring
 * the screen in line with it. Selecting and cycling both end in `showOtherTab`, which compares the
 * window a pane showed before the edit with the one it shows after. The two moves take the window
 * out of its old containers, insert it at the target, update its record and then lay out, with
 * `revealedAfterMove` naming the windows to unpark. What a pane showed before has to be read from
 * the incoming state, as the edited copy no longer tells. Closing a tab edits nothing and only
 * emits a request.
 */
#include <algorithm>
#include <set>

#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

namespace {

/// The effects of showing another tab of a pane: reveal the new one, lay the pane out,
/// then hide the one it replaced.
ReduceResult showOtherTab(OrvaneState s, const std::string& paneID,
                          std::optional<uint32_t> before) {
    // `s` is already edited here, which is why the caller has to pass in `before`. In a pane of
    // tabs 11 and 12 that showed 11, selecting 12 gives: unpark 12, lay out, park 11. If the shown
    // tab is the same as before, nothing is unparked or parked, but the pass and the checkpoint
    // still follow.
    const std::optional<uint32_t> after = StateReducer::activeWindowID(s, paneID);
    std::vector<SideEffect> effects;
    if (after && before != after) effects.push_back(effects::UnparkWindows{{*after}});
    StateReducer::applyTiledLayoutEffects(
        s, effects, LayoutPass().withFocusPane(paneID).withForcedFrame(after).withScope(paneID));
    if (before && before != after) effects.push_back(effects::ParkWindows{{*before}});
    StateReducer::appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

/// [window, the source pane's shown window now], the second only when there is a source
/// pane other than `exceptPaneID` and it shows another window.
std::vector<uint32_t> revealedAfterMove(const OrvaneState& s, uint32_t windowID,
                                        const std::optional<std::string>& source,
                                        const std::optional<std::string>& exceptPaneID) {
    std::vector<uint32_t> revealed{windowID};
    // Without an `exceptPaneID` every source pane counts. If a pane of tabs 7 and 8 showed 7 and
    // that one moves away, 8 comes into view and the result is [7, 8].
    if (source && source != exceptPaneID) {
        const std::optional<uint32_t> sourceAfter = StateReducer::activeWindowID(s, *source);
        // The source pane may show the moved window itself when the move ended in the same pane;
        // it must not be listed twice.
        if (sourceAfter && *sourceAfter != windowID) revealed.push_back(*sourceAfter);
    }
    return revealed;
}

}  // namespace

ReduceResult StateReducer::reduceSelectTab(const OrvaneState& state,
                                           const commands::SelectTab& command) {
    const auto& [paneID, index] = command;
    // Taken from the untouched state, since the edit below may change which tab the pane shows.
    const std::optional<uint32_t> before = activeWindowID(state, paneID);
    OrvaneState s = state;
    mutateActivePaneTrees(
        s, [&](const PaneNode& tree) { return PaneLayoutEngine::selectTab(tree, paneID, index); });
    recordActivePaneID(paneID, s);
    return showOtherTab(std::move(s), paneID, before);
}

ReduceResult StateReducer::reduceCycleTab(const OrvaneState& state,
                                          const commands::CycleTab& command) {
    const auto& [paneID, delta] = command;
    const std::optional<uint32_t> before = activeWindowID(state, paneID);
    OrvaneState s = state;
    mutateActivePaneTrees(
        s, [&](const PaneNode& tree) { return PaneLayoutEngine::cycleTab(tree, paneID, delta); });
    return showOtherTab(std::move(s), paneID, before);
}

ReduceResult StateReducer::reduceReorderTab(const OrvaneState& state,
                                            const commands::ReorderTab& command) {
    const auto& [paneID, fromIndex, toIndex] = command;
    OrvaneState s = state;
    std::vector<SideEffect> effects;
    mutateActivePaneTrees(s, [&](const PaneNode& tree) {
        return PaneLayoutEngine::reorderTab(tree, paneID, fromIndex, toIndex);
    });
    // No tab is compared before and after, so this rule adds no unpark or park of its own and
    // leaves the rest to the pass over this pane.
    applyTiledLayoutEffects(s, effects, LayoutPass().withFocusPane(paneID).withScope(paneID));
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceMoveTabToPane(const OrvaneState& state,
                                               const commands::MoveTabToPane& command) {
    const auto& [windowID, targetPaneID, insertIndex] = command;
    // A number without a record would become a tab that no sync ever closes.
    const WindowRecord* moving = state.window(windowID);
    if (moving == nullptr) return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    // Both lookups need the layout before the move: the source pane tells later which tab came
    // into view, and the target's shown tab is the one to park.
    const std::optional<std::string> source = paneID(windowID, state);
    const std::optional<uint32_t> targetBefore = activeWindowID(state, targetPaneID);
    OrvaneState s = state;

    std::optional<DisplayLayouts> shown = s.shownLayouts();
    if (resolveWorkspaceIndex(s, s.activeWorkspaceID) && shown) {
        std::optional<std::string> targetDisplay;
        for (const auto& [uuid, layout] : *shown) {
            if (layout.leaf(targetPaneID) != nullptr) {
                targetDisplay = uuid;
                break;
            }
        }
        // A trial on the copied layouts: `s` is still untouched, so the rule can give up and
        // return the incoming state. The target's display is looked up first because this removal
        // can make its pane vanish. A target that no shown layout holds ends here too.
        removeWindow(windowID, *shown, std::nullopt);
        // The window was the only tab of the target pane: it stays where it was.
        if (!targetDisplay || shown->at(*targetDisplay).leaf(targetPaneID) == nullptr)
            return Reduction{state, {}};

        // The window joins the workspace of the pane it enters and leaves every container of
        // its own (also of a hidden workspace, or of one a pinned window was filed under).
        const std::string targetWorkspaceID = s.shownWorkspaceID(*targetDisplay);
        // The flag is true when the window stays in its workspace; layouts kept for other display
        // sets then go on holding it.
        removeFromContainers(windowID, moving->workspaceID,
                             moving->workspaceID == targetWorkspaceID, s);
        // The trial copy is out of date once `s` has changed, so the layouts are read again. The
        // window is removed from them once more because the shown workspace need not be the one
        // its record named; otherwise it could end up in two panes.
        shown = s.shownLayouts();
        removeWindow(windowID, *shown, std::nullopt);

        DisplayLayout& layout = shown->at(*targetDisplay);
        // The target is either the floating container, which counts only as a single leaf with
        // that ID, or a pane of the tiled tree. Zoom and centring refer to panes of the tiled
        // tree, so only that branch ends them, lest another pane keep covering the one the window
        // entered.
        if (layout.floatingPane && layout.floatingPane->isLeaf() &&
            layout.floatingPane->id() == targetPaneID) {
            layout.floatingPane = PaneLayoutEngine::moveTab(*layout.floatingPane, windowID,
                                                            targetPaneID, insertIndex);
        } else if (layout.rootPane) {
            layout.rootPane =
                PaneLayoutEngine::moveTab(*layout.rootPane, windowID, targetPaneID, insertIndex);
            layout.zoomedPaneID.reset();
            layout.centeredPaneID.reset();
        }
        s.setShownLayouts(shown);
        WindowRecord* record = s.window(windowID);
        record->displayUUID = *targetDisplay;
        record->workspaceID = targetWorkspaceID;
        record->isFloating = false;
    }

    // The target pane is left out because the window it gains is already in the list.
    const std::vector<uint32_t> revealed = revealedAfterMove(s, windowID, source, targetPaneID);
    std::vector<SideEffect> effects;
    effects.push_back(effects::UnparkWindows{revealed});
    applyTiledLayoutEffects(s, effects,
                            LayoutPass().withFocusWindow(windowID).withForcedFrames(
                                {revealed.begin(), revealed.end()}));
    // If the window was already the tab shown there, it replaced nothing, and parking it would
    // hide the very window being focused.
    if (targetBefore && *targetBefore != windowID) {
        // The replaced tab of the same process takes the new tab's frame before it is parked.
        const WindowRecord* hidden = s.window(*targetBefore);
        const WindowRecord* moved = s.window(windowID);
        // `moved->frame` is read only now, after the pass has worked on `s`, so it is whatever
        // frame the pass left in the record.
        if (hidden != nullptr && moved != nullptr && hidden->pid == moved->pid) {
            effects.push_back(effects::SetWindowFrame{*targetBefore, moved->frame});
        }
        effects.push_back(effects::ParkWindows{{*targetBefore}});
    }
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceMoveTabToDisplay(const OrvaneState& state,
                                                  const commands::MoveTabToDisplay& command) {
    const auto& [windowID, displayUUID] = command;
    auto display = std::find_if(state.displays.begin(), state.displays.end(),
                                [&](const DisplayInfo& d) { return d.uuid == displayUUID; });
    // The display is checked before the window, so a command wrong in both reports the display.
    if (display == state.displays.end())
        return Failure{StateError{stateErrors::DisplayNotFound{displayUUID}}};
    const WindowRecord* moving = state.window(windowID);
    if (moving == nullptr) return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    const Rect visible = display->visibleFrame;
    const std::optional<std::string> source = paneID(windowID, state);
    OrvaneState s = state;
    const bool activeResolves = resolveWorkspaceIndex(s, s.activeWorkspaceID).has_value();

    // A window that enters the display's tiled tree belongs to the workspace of that tree,
    // pinned or not; one that stays free there keeps a pinned window's workspace. Either way
    // it first leaves every container of the workspace it had.
    const std::optional<DisplayLayout> target = s.shownLayout(displayUUID);
    // A display without a layout entry counts as floating, here and in the steps below. For a
    // pinned window filed under workspace A and a display showing B, a tiled layout gives B and a
    // floating one leaves A.
    const bool entersTree = activeResolves && target && target->mode == DisplayMode::tiled;
    const std::string workspaceID = moving->pinnedAllWorkspaces && !entersTree
                                        ? moving->workspaceID
                                        : std::string(s.shownWorkspaceID(displayUUID));
    removeFromContainers(windowID, moving->workspaceID, moving->workspaceID == workspaceID, s);

    if (activeResolves) {
        // Read after `removeFromContainers`, so that storing these layouts does not bring the
        // window back into a container it just left.
        DisplayLayouts shown = s.activeLayouts();
        removeWindow(windowID, shown, std::nullopt);
        DisplayLayout layout;
        if (auto existing = shown.find(displayUUID); existing != shown.end())
            layout = existing->second;
        else
            layout.mode = DisplayMode::floating;
        layout.zoomedPaneID.reset();
        layout.centeredPaneID.reset();
        if (layout.mode == DisplayMode::tiled) {
            const std::vector<uint32_t> held =
                layout.rootPane ? PaneLayoutEngine::allWindowIDs(*layout.rootPane)
                                : std::vector<uint32_t>{};
            // The window joins the pane that holds the first window of the tree: with 4 and 9 in
            // it, window 7 becomes a tab beside 4. An empty tree starts again as one new pane
            // holding just this window.
            if (!held.empty()) {
                if (held.front() != windowID) {
                    layout.rootPane =
                        PaneLayoutEngine::addTab(*layout.rootPane, held.front(), windowID);
                }
            } else {
                layout.rootPane = PaneNode::leaf(makeUUID(), {windowID}, 0);
            }
        }
        // `layout` is a copy, so it has to be written back; this also creates the entry for a
        // display that had none.
        shown[displayUUID] = std::move(layout);
        s.setShownLayouts(shown);
    }

    std::vector<SideEffect> effects;
    {
        WindowRecord& record = *s.window(windowID);
        const Rect frameBefore = record.frame;
        record.displayUUID = displayUUID;
        record.workspaceID = workspaceID;
        record.isFloating = false;
        if (activeResolves) {
            const DisplayLayouts shown = s.activeLayouts();
            auto layout = shown.find(displayUUID);
            if (layout == shown.end() || layout->second.mode == DisplayMode::floating) {
                // Each side is capped on its own, and a smaller window keeps its size. On a
                // visible area of 1000 by 800 at the origin, a window of 900 by 400 becomes 850 by
                // 400, placed at (75, 200).
                const double width = std::min(frameBefore.width, 0.85 * visible.width);
                const double height = std::min(frameBefore.height, 0.85 * visible.height);
                const Rect centred{visible.x + (visible.width - width) * 0.5,
                                   visible.y + (visible.height - height) * 0.5, width, height};
                s.window(windowID)->frame = centred;
                effects.push_back(effects::SetWindowFrame{windowID, centred});
            }
        }
    }

    // No pane is excepted, so a source pane that lost its shown tab has the next one revealed,
    // also when it lies on the same display.
    const std::vector<uint32_t> revealed = revealedAfterMove(s, windowID, source, std::nullopt);
    effects.push_back(effects::UnparkWindows{revealed});
    applyTiledLayoutEffects(s, effects,
                            LayoutPass().withFocusWindow(windowID).withForcedFrames(
                                {revealed.begin(), revealed.end()}));
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceCloseTab(const OrvaneState& state,
                                          const commands::CloseTab& command) {
    // The state goes back as it came, without a checkpoint, so a window that declines to close
    // still has its tab.
    const auto& [windowID] = command;
    if (state.window(windowID) == nullptr)
        return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    // The window leaves its pane when live sync no longer sees it.
    return Reduction{state, {effects::CloseWindow{windowID}}};
}

}  // namespace orvane
