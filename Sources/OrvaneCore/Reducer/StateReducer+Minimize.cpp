/*
 * Describes the gaps left by minimized and full-screen windows, and brings a chosen window back to
 * the front of its pane. Placeholders are computed from the layout without changing the state.
 * Restoring clears the minimized flag and then relies on showTab, which the live sync also uses,
 * to select the tab and queue the effects.
 */
#include <algorithm>

#include "Reducer/StateReducer.h"

namespace orvane {

std::vector<AwayPlaceholder> StateReducer::awayPlaceholders(const OrvaneState& state) {
    std::vector<AwayPlaceholder> placeholders;
    const DisplayLayouts shown = state.activeLayouts();
    for (const DisplayInfo& display : state.displays) {
        auto found = shown.find(display.uuid);
        if (found == shown.end()) continue;
        const DisplayLayout& layout = found->second;
        if (layout.mode != DisplayMode::tiled || !layout.rootPane) continue;
        // The floating container is not laid out: its windows never get a placeholder.
        const ResolvedPaneLayout resolved =
            PaneLayoutEngine::computeLayout(*layout.rootPane, display.visibleFrame, layout);
        // Just the visible tab of a pane is considered, so an away window behind another tab
        // leaves no placeholder.
        for (const auto& [windowID, frame] : resolved.visibleWindowFrames) {
            const WindowRecord* record = state.window(windowID);
            if (record == nullptr || !record->isAway()) continue;
            const std::optional<std::string> pane = findPaneID(windowID, *layout.rootPane);
            if (!pane) continue;
            // A window that is both minimized and in full screen is reported as minimized.
            const auto reason = record->isMinimized() ? AwayPlaceholder::Reason::minimized
                                                      : AwayPlaceholder::Reason::fullScreen;
            placeholders.push_back(AwayPlaceholder{*pane, windowID, frame, reason});
        }
    }
    // Sorting by pane ID makes the result independent of the display order; equal IDs keep the
    // order they were found in.
    std::stable_sort(
        placeholders.begin(), placeholders.end(),
        [](const AwayPlaceholder& a, const AwayPlaceholder& b) { return a.paneID < b.paneID; });
    return placeholders;
}

// Does nothing when the window has no pane, so callers need not check first.
void StateReducer::showTab(uint32_t windowID, OrvaneState& state,
                           std::vector<SideEffect>& effects) {
    const std::optional<std::string> pane = paneID(windowID, state);
    if (!pane) return;
    // Read before the selection changes, because afterwards the pane would name the new tab and
    // the old one could not be parked.
    const std::optional<uint32_t> before = activeWindowID(state, *pane);
    mutateActivePaneTrees(state, [&](const PaneNode& tree) {
        const PaneNode* leaf = tree.findLeaf(*pane);
        // The edit is offered to trees that may not hold this pane; those are returned unchanged.
        if (leaf == nullptr) return tree;
        const auto& tabs = leaf->asLeaf().windowIDs;
        auto position = std::find(tabs.begin(), tabs.end(), windowID);
        if (position == tabs.end()) return tree;
        return PaneLayoutEngine::selectTab(tree, *pane, position - tabs.begin());
    });
    recordActivePaneID(*pane, state);
    effects.push_back(effects::UnparkWindows{{windowID}});
    applyTiledLayoutEffects(state, effects,
                            LayoutPass().withFocusWindow(windowID).withForcedFrame(windowID));
    // The former tab is parked after the new one is unparked and framed. Selecting the tab that
    // was already active parks nothing.
    if (before && *before != windowID) effects.push_back(effects::ParkWindows{{*before}});
}

// An unknown window is a failure. A known one without a shown pane still loses its minimized flag
// and gets a checkpoint, though no tab changes.
ReduceResult StateReducer::reduceRestoreMinimized(const OrvaneState& state,
                                                  const commands::RestoreMinimized& command) {
    const auto& [windowID] = command;
    if (state.window(windowID) == nullptr)
        return Failure{StateError{stateErrors::WindowNotFound{windowID}}};
    OrvaneState s = state;
    // Cleared before showTab so the layout pass treats the window as present. The next live sync
    // overwrites the flag with what it observes.
    s.window(windowID)->setMinimized(false);
    std::vector<SideEffect> effects;
    showTab(windowID, s, effects);
    appendCheckpoint(s, effects);
    return Reduction{std::move(s), std::move(effects)};
}

}  // namespace orvane
