/*
 * Takes the frames the layout wants as the base and fills in the remaining windows from their
 * records.
 */
#include "Overview/OverviewScreenFrames.h"

#include "Geometry/ParkingGeometry.h"
#include "Reconcile/LayoutReconciler.h"

namespace orvane {

std::map<uint32_t, Rect> OverviewScreenFrames::frames(const OrvaneState& state) {
    std::map<uint32_t, Rect> frames = LayoutReconciler::desiredVisibleFrames(state);
    for (const auto& [id, window] : state.windows) {
        // Skipped before the tests below, so a window the layout places keeps its layout frame
        // even if its record says minimised.
        if (frames.contains(id)) continue;
        const bool shown = window.pinnedAllWorkspaces ||
                           state.shownWorkspaceID(window.displayUUID) == window.workspaceID;
        if (!shown || !window.isTopLevel() || window.isMinimized() ||
            ParkingGeometry::isParked(window.frame, state.displays))
            continue;
        frames.emplace(id, window.frame);
    }
    return frames;
}

}  // namespace orvane
