/*
 * Works out which windows each display that is not pinned would show if another workspace were
 * switched to. For each such workspace the layout code is asked about a copy of the state in which
 * it is active, and the window table is then split per display into windows with a computed frame
 * and free ones.
 */
#include "Swipe/WorkspacePreviewPlan.h"

#include "Geometry/TrackedWindows.h"
#include "Reconcile/LayoutReconciler.h"

namespace orvane {

std::vector<WorkspacePreviewSpec> WorkspacePreviewPlan::specs(const OrvaneState& state) {
    std::vector<WorkspacePreviewSpec> specs;
    for (const auto& workspace : state.workspaces) {
        if (workspace.id == state.activeWorkspaceID) continue;
        // Only the copy's active workspace changes, so the layout calls see the switch as done
        // while the caller's state stays untouched.
        OrvaneState shown = state;
        shown.activeWorkspaceID = workspace.id;
        const std::map<uint32_t, Rect> visible = LayoutReconciler::desiredVisibleFrames(shown);
        const std::set<uint32_t> tiled = tiledTrackedWindowIDs(shown, true);

        for (const auto& display : state.displays) {
            if (state.pinnedDisplayUUIDs.count(display.uuid)) continue;
            // The table iterates in ascending window number, so both groups come sorted.
            std::vector<WorkspacePreviewSpec::Window> tiledGroup, freeGroup;
            for (const auto& [id, window] : state.windows) {
                if (window.displayUUID != display.uuid || window.isAway()) continue;
                if (window.workspaceID != workspace.id) continue;
                if (auto frame = visible.find(id); frame != visible.end()) {
                    tiledGroup.push_back({id, frame->second});
                    // Listed once: a window the engine places is never also free.
                    continue;
                }
                // A window counted as tiled but given no frame lands in neither group, instead of
                // being shown at its own stored frame.
                if (!tiled.count(id) && window.isDocument() && !window.pinnedAllWorkspaces)
                    freeGroup.push_back({id, window.frame});
            }
            // Keeps the rule that a spec never has an empty window list.
            if (tiledGroup.empty() && freeGroup.empty()) continue;
            tiledGroup.insert(tiledGroup.end(), freeGroup.begin(), freeGroup.end());
            specs.push_back({workspace.id, display.uuid, std::move(tiledGroup)});
        }
    }
    return specs;
}

}  // namespace orvane
