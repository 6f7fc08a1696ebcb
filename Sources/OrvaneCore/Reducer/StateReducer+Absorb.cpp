/*
 * Takes document windows that belong to a tiled display but sit in none of its panes and adds them
 * as tabs. Layout edits are made on a copy of the shown layouts, which is written back once after
 * the display loop. A single layout pass then produces the effects, followed by parking for the
 * windows that were active before an insertion. If no window is absorbed, neither the state nor
 * the effects change.
 */
#include <algorithm>
#include <set>

#include "Reducer/StateReducer.h"
#include "Support/UUIDSource.h"

namespace orvane {

void StateReducer::absorbUntrackedWindowsOnTiledDisplays(OrvaneState& state, Effects& effects) {
    if (!resolveWorkspaceIndex(state, state.activeWorkspaceID)) return;
    std::optional<DisplayLayouts> shown = state.shownLayouts();
    if (!shown) return;
    const std::set<uint32_t> shownTiled = tiledTrackedWindowIDs(state, true);
    if (state.displays.empty()) return;

    std::vector<uint32_t> displaced;
    std::optional<uint32_t> lastAbsorbed;
    bool changed = false;
    for (const DisplayInfo& display : state.displays) {
        auto found = shown->find(display.uuid);
        if (found == shown->end() || found->second.mode != DisplayMode::tiled) continue;

        // A pinned display takes windows from its frozen home workspace instead of the active one,
        // provided that workspace still exists.
        std::string workspaceID = state.activeWorkspaceID;
        if (state.pinnedDisplayUUIDs.contains(display.uuid)) {
            const auto& homes = state.frozenHomeWorkspaceIDs();
            if (auto home = homes.find(display.uuid); home != homes.end()) {
                const bool exists =
                    std::any_of(state.workspaces.begin(), state.workspaces.end(),
                                [&](const Workspace& each) { return each.id == home->second; });
                if (exists) workspaceID = home->second;
            }
        }

        std::vector<uint32_t> candidates;  // the table is ordered by window number
        for (const auto& [id, record] : state.windows) {
            if (record.workspaceID == workspaceID && record.displayUUID == display.uuid &&
                !shownTiled.contains(id) && record.kind == WindowKind::document) {
                candidates.push_back(id);
            }
        }
        if (candidates.empty()) continue;

        DisplayLayout& layout = found->second;
        std::optional<std::string> target = layout.activePaneID;
        for (uint32_t windowID : candidates) {
            state.windows.at(windowID).isFloating = false;
            if (!layout.rootPane) {
                // An empty layout gets its first leaf from the first candidate; the remaining
                // candidates then join that leaf as tabs.
                PaneNode leaf = PaneNode::leaf(makeUUID(), {windowID}, 0);
                target = leaf.id();
                layout.activePaneID = target;
                layout.rootPane = std::move(leaf);
            } else {
                // The recorded active pane may be unset or no longer a leaf of this tree, so the
                // first leaf stands in and becomes the active pane.
                if (!target || !layout.rootPane->findLeaf(*target)) {
                    target = firstLeafID(*layout.rootPane);
                    layout.activePaneID = target;
                }
                // Must be read before `moveTab` replaces the tree, as it records which window the
                // target pane had active until now.
                if (std::optional<uint32_t> active = findActiveWindow(*layout.rootPane, *target);
                    active && *active != windowID) {
                    displaced.push_back(*active);
                }
                layout.rootPane =
                    PaneLayoutEngine::moveTab(*layout.rootPane, windowID, *target, std::nullopt);
            }
            lastAbsorbed = windowID;
        }
        changed = true;
    }
    if (!changed) return;
    state.setShownLayouts(shown);
    // Focus and the forced frame go to the last window absorbed over all displays: if the first
    // takes 4 and 9 and the second takes 6, that is 6.
    applyTiledLayoutEffects(
        state, effects, LayoutPass().withFocusWindow(lastAbsorbed).withForcedFrame(lastAbsorbed));
    if (!displaced.empty()) effects.push_back(effects::ParkWindows{displaced});
}

}  // namespace orvane
