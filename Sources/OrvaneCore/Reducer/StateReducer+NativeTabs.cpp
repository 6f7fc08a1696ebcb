/*
 * Passes the place of a window that is no longer live to the live window that names it as its
 * native tab predecessor. For each such pair the pane trees are rewritten first, then the old
 * record's placement is copied to the successor and the old record is erased. The returned set
 * holds just the successors whose predecessor was tracked in a tree or floating container; other
 * pairs still have their records merged.
 */
#include <set>

#include "Reducer/StateReducer.h"

namespace orvane {

namespace {

PaneNode replacing(uint32_t oldID, uint32_t newID, const PaneNode& in) {
    if (const PaneLeaf* leaf = in.leafIfAny()) {
        PaneLeaf copy = *leaf;
        // Only the ID changes, so tab order and active index stay as they were: [4, 7, 9] with 7
        // handed to 12 becomes [4, 12, 9].
        for (uint32_t& windowID : copy.windowIDs) {
            if (windowID == oldID) windowID = newID;
        }
        return PaneNode(std::move(copy));
    }
    const PaneSplit& split = in.asSplit();
    return PaneNode::split(split.id, split.axis, split.ratio,
                           replacing(oldID, newID, split.firstNode()),
                           replacing(oldID, newID, split.secondNode()));
}

bool holds(const PaneNode& tree, uint32_t windowID) {
    return tree.findLeafContaining(windowID) != nullptr;
}

/// The tree with the new window in the old one's tab; where it sat already, it leaves that
/// place first. Absent when that leaves nothing.
std::optional<PaneNode> handedOver(uint32_t oldID, uint32_t newID, const PaneNode& tree) {
    std::optional<PaneNode> result = tree;
    // Removing the new window first keeps it from ending up in two tabs of one tree.
    if (holds(*result, newID)) result = PaneLayoutEngine::removeWindow(newID, *result);
    if (result && holds(*result, oldID)) result = replacing(oldID, newID, *result);
    return result;
}

/// The new window takes the old one's tab in every main tree and floating container of
/// every workspace and display set; a container left with no tab goes with its put-away flag.
void replaceInEveryContainer(uint32_t oldID, uint32_t newID, OrvaneState& state) {
    for (Workspace& workspace : state.workspaces) {
        for (auto& [key, layouts] : workspace.layoutsByTopology) {
            for (auto& [uuid, layout] : layouts) {
                if (layout.rootPane) layout.rootPane = handedOver(oldID, newID, *layout.rootPane);
                if (layout.floatingPane) {
                    layout.floatingPane = handedOver(oldID, newID, *layout.floatingPane);
                    if (!layout.floatingPane) layout.floatingAway.reset();
                }
            }
        }
    }
}

}  // namespace

std::set<uint32_t> StateReducer::handOverNativeTabs(OrvaneState& state,
                                                    const std::vector<WindowRecord>& liveWindows) {
    std::set<uint32_t> live;
    for (const WindowRecord& window : liveWindows) live.insert(window.id);
    std::set<uint32_t> result;
    for (const WindowRecord& window : liveWindows) {
        if (!window.nativeTabPredecessor || *window.nativeTabPredecessor == window.id) continue;
        const uint32_t predecessor = *window.nativeTabPredecessor;
        if (live.contains(predecessor)) continue;
        const WindowRecord* oldRecord = state.windows.record(predecessor);
        // The first live window to name a predecessor takes its place; a second one finds the
        // record already erased and is skipped.
        if (!oldRecord) continue;
        // Copied by value, because the record store behind the pointer is changed below.
        const WindowRecord old = *oldRecord;

        if (tiledTrackedWindowIDs(state, false).contains(predecessor) ||
            floatingContainerWindowIDs(state, false).contains(predecessor)) {
            replaceInEveryContainer(predecessor, window.id, state);
            result.insert(window.id);
        }

        const WindowRecord* existing = state.windows.record(window.id);
        // A record the state already has wins over the live one; only the placement fields below
        // are overwritten.
        WindowRecord record = existing ? *existing : window;
        record.workspaceID = old.workspaceID;
        record.displayUUID = old.displayUUID;
        record.frame = old.frame;
        record.pinnedAllWorkspaces = old.pinnedAllWorkspaces;
        record.isFloating = old.isFloating;
        record.setSettledInContainer(old.hasSettledInContainer());
        record.nativeTabPredecessor.reset();
        state.windows.insert_or_assign(window.id, std::move(record));
        // The two IDs differ, as checked at the top of the loop, so this cannot drop the record
        // just stored.
        state.windows.erase(predecessor);
    }
    return result;
}

}  // namespace orvane
