/*
 * Moves the state from one display set to another and returns the effects that show the result.
 * Each workspace gets a layout for the new topology, either reconciled from the one stored for it
 * or folded from the layout in use before. Windows outside the trees are then placed, and the
 * effects are built from the finished layouts and records. The new displays must be in the state
 * before placement starts, because the later steps read them from there.
 */
#include <algorithm>
#include <set>

#include "Reducer/StateReducer.h"
#include "Reducer/TopologyReconciler.h"

namespace orvane {

namespace {

// Pulls the far edge inside first, then lets the near edge win. At 1800 with size 400 in bounds
// from 0 to 1920, the origin becomes 1520. An item larger than the bounds starts at their origin.
double fittedOrigin(double origin, double size, double boundsOrigin, double boundsSize) {
    return std::max(std::min(origin, boundsOrigin + boundsSize - size), boundsOrigin);
}

/// Windows no tiled tree holds take their remembered floating frame, keep a connected
/// display, or move into the largest display.
void placeFloatingWindows(OrvaneState& state) {
    // Compared by full frame area. The first display wins a tie, and the pointer stays null when
    // there are no displays.
    const DisplayInfo* largest = nullptr;
    for (const DisplayInfo& display : state.displays) {
        if (!largest || display.frame.width * display.frame.height >
                            largest->frame.width * largest->frame.height) {
            largest = &display;
        }
    }
    const auto connected = [&](std::string_view uuid) {
        return std::any_of(state.displays.begin(), state.displays.end(),
                           [&](const DisplayInfo& display) { return display.uuid == uuid; });
    };
    // Includes windows in trees that are not shown, since those also get their place from a
    // layout.
    const std::set<uint32_t> tracked = StateReducer::tiledTrackedWindowIDs(state, false);
    const std::string key = state.currentTopology().rawValue;

    std::vector<uint32_t> ids;
    for (const auto& [id, record] : state.windows) ids.push_back(id);
    for (uint32_t id : ids) {
        const WindowRecord& record = state.windows.at(static_cast<uint32_t>(id));
        if (tracked.contains(id) || record.kind == WindowKind::transient) continue;

        const DisplayLayouts* layouts = nullptr;
        auto workspace =
            std::find_if(state.workspaces.begin(), state.workspaces.end(),
                         [&](const Workspace& each) { return each.id == record.workspaceID; });
        if (workspace != state.workspaces.end()) {
            if (auto found = workspace->layoutsByTopology.find(key);
                found != workspace->layoutsByTopology.end()) {
                layouts = &found->second;
            }
        }
        bool placed = false;
        if (layouts) {
            // A remembered floating frame counts only on a connected display, and the first such
            // match wins. It takes precedence over the display the window is on now.
            for (const auto& [uuid, layout] : *layouts) {
                auto frame = layout.floatingFrames.find(id);
                if (frame == layout.floatingFrames.end() || !connected(uuid)) continue;
                WindowRecord& changed = state.windows.at(id);
                changed.displayUUID = uuid;
                changed.frame = frame->second;
                placed = true;
                break;
            }
        }
        // A window whose display is still connected keeps its frame as it is; the fitting below is
        // for windows that lost theirs.
        if (placed || connected(record.displayUUID) || !largest) continue;

        WindowRecord& changed = state.windows.at(id);
        const Rect& bounds = largest->visibleFrame;
        Rect frame = changed.frame;
        // The size is cut before the origin is fitted. A window 2000 wide moving to a visible
        // width of 1440 becomes 1440 wide and starts at the left edge.
        frame.width = std::min(frame.width, bounds.width);
        frame.height = std::min(frame.height, bounds.height);
        frame.x = fittedOrigin(frame.x, frame.width, bounds.x, bounds.width);
        frame.y = fittedOrigin(frame.y, frame.height, bounds.y, bounds.height);
        changed.displayUUID = largest->uuid;
        changed.frame = frame;
    }
}

/// Parks what no display shows, unparks and frames what is shown, then lays out every
/// shown tiled display afresh.
StateReducer::Effects showActiveWorkspace(OrvaneState& state) {
    // The layout pass runs first because the windows it parks must be known below, yet its effects
    // go last in the result.
    StateReducer::Effects tiled;
    LayoutPass pass;
    pass.repositionAll = true;
    StateReducer::applyTiledLayoutEffects(state, tiled, pass);

    std::set<uint32_t> tiledParked;
    for (const SideEffect& effect : tiled) {
        if (const auto* park = std::get_if<effects::ParkWindows>(&effect)) {
            tiledParked.insert(park->windowIDs.begin(), park->windowIDs.end());
        }
    }
    const std::set<uint32_t> shownTiled = StateReducer::tiledTrackedWindowIDs(state, true);

    std::vector<uint32_t> toPark;
    std::vector<uint32_t> toUnpark;
    StateReducer::Effects frames;
    for (const auto& [id, record] : state.windows) {
        if (record.kind == WindowKind::transient) continue;
        // Parks windows that belong elsewhere, such as those of a workspace that is not on
        // display.
        if (!state.isShownOnItsDisplay(record)) {
            toPark.push_back(id);
            continue;
        }
        // The layout pass already parks this window, so unparking it here would contradict that.
        if (tiledParked.contains(id)) continue;
        toUnpark.push_back(id);
        // Tiled windows get their frames from the layout pass; the others have just the frame in
        // their record.
        if (!shownTiled.contains(id)) frames.push_back(effects::SetWindowFrame{id, record.frame});
    }

    StateReducer::Effects result;
    if (!toPark.empty()) result.push_back(effects::ParkWindows{std::move(toPark)});
    if (!toUnpark.empty()) result.push_back(effects::UnparkWindows{std::move(toUnpark)});
    result.insert(result.end(), frames.begin(), frames.end());
    result.insert(result.end(), tiled.begin(), tiled.end());
    return result;
}

}  // namespace

StateReducer::Effects StateReducer::migrateTopology(OrvaneState& state,
                                                    const std::vector<DisplayInfo>& displays) {
    // A list naming one display twice (a hand-edited history entry) keeps its first entry.
    const std::vector<DisplayInfo> oldDisplays = withoutRepeatedUUIDs(state.displays);
    const std::vector<DisplayInfo> newDisplays = withoutRepeatedUUIDs(displays);
    // The old key has to be read before the state's displays are replaced, or the layouts in use
    // could not be found.
    const std::string oldKey = TopologyKey::from(state.displays).rawValue;
    const std::string newKey = TopologyKey::from(newDisplays).rawValue;
    state.displays = newDisplays;

    for (Workspace& workspace : state.workspaces) {
        // Reconciling and folding see only the windows of the workspace at hand.
        TopologyReconciler::Windows windows;
        for (const auto& [id, record] : state.windows) {
            if (record.workspaceID == workspace.id) windows.emplace(id, record);
        }
        DisplayLayouts previous;
        if (auto found = workspace.layoutsByTopology.find(oldKey);
            found != workspace.layoutsByTopology.end()) {
            previous = found->second;
        }
        DisplayLayouts next;
        auto stored = workspace.layoutsByTopology.find(newKey);
        // A layout stored for these displays is reused only while it still describes the
        // workspace. Otherwise, or on a first visit, the previous layout is folded onto the new
        // displays. A workspace with no previous layout passes an empty one.
        if (stored != workspace.layoutsByTopology.end() &&
            TopologyReconciler::stillDescribes(stored->second, previous, windows)) {
            next = TopologyReconciler::reconcile(stored->second, previous, windows, newDisplays);
        } else {
            next = TopologyReconciler::fold(previous, oldDisplays, newDisplays, windows);
        }
        // Only the new key is written. With a different old key, its layout stays available for
        // when those displays return.
        workspace.layoutsByTopology.insert_or_assign(newKey, std::move(next));
    }

    // Membership is derived before the floating windows are placed, since placement checks which
    // display each record names. Frozen displays are pruned last, after the effects are built.
    deriveDisplayMembership(state);
    placeFloatingWindows(state);
    Effects effects = showActiveWorkspace(state);
    pruneFrozenDisplays(state);
    return effects;
}

// Keeps the order of first appearance, so A, B, A becomes A, B. The set holds views into the input
// strings, which outlive it.
std::vector<DisplayInfo> StateReducer::withoutRepeatedUUIDs(
    const std::vector<DisplayInfo>& displays) {
    std::vector<DisplayInfo> result;
    std::set<std::string_view> seen;
    for (const DisplayInfo& display : displays) {
        if (seen.insert(display.uuid).second) result.push_back(display);
    }
    return result;
}

}  // namespace orvane
