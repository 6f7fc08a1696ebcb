/*
 * Moves a window to another workspace, pins it to all of them, or switches it between floating and
 * tiled. Each command refuses an unknown window, edits a copy of the state, and queues the effects
 * that bring the screen in line, with a checkpoint last. A move or a floating switch that would
 * change nothing returns early with no effects.
 */
#include <algorithm>
#include <set>

#include "Reconcile/LayoutReconciler.h"
#include "Reducer/StateReducer.h"

namespace orvane {

ReduceResult StateReducer::reduceMoveWindow(const OrvaneState& state,
                                            const commands::MoveWindow& command) {
    const auto& [windowID, workspaceTarget] = command;
    const WindowRecord* found = state.window(windowID);
    if (found == nullptr) return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    const std::optional<int64_t> index = resolveWorkspaceIndex(state, workspaceTarget);
    if (!index) return Failure{StateError{stateErrors::WorkspaceNotFound{workspaceTarget}}};
    // Keeps the window's old workspace and display at hand; the branches below decide by where it
    // came from.
    const WindowRecord record = *found;
    const std::string targetID = state.workspaces[static_cast<std::size_t>(*index)].id;
    if (targetID == record.workspaceID) return Reduction{state, {}};

    OrvaneState s = state;
    // Taken before the window leaves its containers, so that a second look afterwards tells which
    // windows its departure uncovered.
    const std::set<uint32_t> desiredBefore = LayoutReconciler::desiredVisibleWindowIDs(s);
    // Has to be asked before the removal below, which takes the window out of the container that
    // answers it.
    const bool wasFloating = floatingContainerWindowIDs(s, false).count(windowID) > 0;
    // The display reported by the removal is reused in the target workspace; the recorded one
    // stands in when there is none.
    const std::string display =
        removeFromContainers(windowID, record.workspaceID, false, s).value_or(record.displayUUID);
    s.window(windowID)->workspaceID = targetID;
    if (wasFloating) {
        (void)enterFloating(windowID, s, display);
    } else if (record.isDocument()) {
        joinContainer(windowID, *index, display, s);
    }

    std::vector<SideEffect> effects;
    if (record.pinnedAllWorkspaces) {
        // On screen everywhere: nothing to hide or show.
    } else if (record.workspaceID == s.activeWorkspaceID) {
        // Taking away a shown tab can bring up its neighbour. If a pane holds 10 and 20 with 10
        // shown, moving 10 away makes 20 desired for the first time, so 20 is unparked. Its frame
        // is forced because the record may already hold that value, and the pass would then skip
        // it.
        effects.push_back(effects::ParkWindows{{windowID}});
        std::set<uint32_t> revealed;
        for (uint32_t shown : LayoutReconciler::desiredVisibleWindowIDs(s)) {
            if (desiredBefore.count(shown) == 0) revealed.insert(shown);
        }
        if (!revealed.empty()) {
            effects.push_back(
                effects::UnparkWindows{std::vector<uint32_t>(revealed.begin(), revealed.end())});
        }
        applyTiledLayoutEffects(s, effects, LayoutPass().withForcedFrames(revealed));
    } else if (targetID == s.activeWorkspaceID) {
        // Unparked before the pass, which then sends its frame and focuses it. A move between two
        // workspaces that are both inactive matches neither branch and queues just the checkpoint.
        effects.push_back(effects::UnparkWindows{{windowID}});
        applyTiledLayoutEffects(s, effects,
                                LayoutPass().withFocusWindow(windowID).withForcedFrame(windowID));
        // The window is now the shown tab of the pane it joined: hide the others there.
        if (const std::optional<std::string> pane = paneID(windowID, s)) {
            if (const std::optional<PaneNode> tree = activeTree(s, display)) {
                if (const std::optional<PaneNode> leaf = PaneLayoutEngine::findLeaf(*pane, *tree)) {
                    std::vector<uint32_t> others;
                    for (uint32_t tab : leaf->asLeaf().windowIDs) {
                        if (tab == windowID) continue;
                        const WindowRecord* other = s.window(tab);
                        // Windows that are away are left out of the parking.
                        if (other != nullptr && other->isAway()) continue;
                        others.push_back(tab);
                    }
                    if (!others.empty()) effects.push_back(effects::ParkWindows{std::move(others)});
                }
            }
        }
    }
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reducePinWindow(const OrvaneState& state,
                                           const commands::PinWindow& command) {
    const auto& [windowID, pinned] = command;
    if (state.window(windowID) == nullptr)
        return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    OrvaneState s = state;
    WindowRecord& record = *s.window(windowID);
    // Written through a reference into the copy, so the visibility check below judges the window
    // with its new flag. Setting the flag to the value it already has still queues a checkpoint.
    record.pinnedAllWorkspaces = pinned;
    std::vector<SideEffect> effects;
    if (pinned) {
        effects.push_back(effects::UnparkWindows{{windowID}});
    } else if (!s.isShownOnItsDisplay(record)) {
        // A frozen display may still show the window's workspace: only a hidden one is parked.
        effects.push_back(effects::ParkWindows{{windowID}});
    }
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

ReduceResult StateReducer::reduceSetWindowFloating(const OrvaneState& state,
                                                   const commands::SetWindowFloating& command) {
    const auto& [windowID, floating, displayUUID] = command;
    const WindowRecord* record = state.window(windowID);
    if (record == nullptr) return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    if (!record->isTopLevel()) return Reduction{state, {}};
    // Membership in a floating container decides here, not the record's own flag.
    const bool isFloating = floatingContainerWindowIDs(state, false).count(windowID) > 0;
    if (isFloating == floating) return Reduction{state, {}};

    OrvaneState s = state;
    // The requested display matters only on entering; leaving ignores it.
    if (floating)
        (void)enterFloating(windowID, s, displayUUID);
    else
        leaveFloating(windowID, s);
    std::vector<SideEffect> effects;
    // The frame is forced so that the window is placed even if its record already holds the
    // computed frame.
    applyTiledLayoutEffects(s, effects,
                            LayoutPass().withFocusWindow(windowID).withForcedFrame(windowID));
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

}  // namespace orvane
